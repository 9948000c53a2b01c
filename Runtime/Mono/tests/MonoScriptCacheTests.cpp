#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/TextAsset.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

using namespace sctests;

namespace cachecases
{
class StartCo : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(StartCo, MonoBehaviourWrapper)
public:
    sys::Routine Start() { co_return; }
};
class StartPlain : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(StartPlain, MonoBehaviourWrapper)
public:
    void Start() {}
};
class UpdateCo : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(UpdateCo, MonoBehaviourWrapper)
public:
    sys::Routine Update() { co_return; }
};
class AwakeParam : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(AwakeParam, MonoBehaviourWrapper)
public:
    void Awake(int32_t) {}
};
class RenderOne : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(RenderOne, MonoBehaviourWrapper)
public:
    void OnRenderImage(RenderTextureWrapper*) {}
};
class RenderTwo : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(RenderTwo, MonoBehaviourWrapper)
public:
    void OnRenderImage(RenderTextureWrapper*, RenderTextureWrapper*) {}
};
class BaseEnable : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(BaseEnable, MonoBehaviourWrapper)
public:
    void OnEnable() {}
    void OnDisable() {}
};
class DerivedEnable : public BaseEnable
{
    BRUME_SCRIPT_CLASS(DerivedEnable, BaseEnable)
public:
    void OnEnable() {}
    static void Update() {}
};
class Abstract : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Abstract, MonoBehaviourWrapper)
};
class Generic : public MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(Generic, MonoBehaviourWrapper)
};
class Unrelated : public EngineObject
{
    BRUME_SCRIPT_CLASS(Unrelated, EngineObject)
};
} // namespace cachecases

using namespace cachecases;
BRUME_SCRIPT_CLASS_IMPL(StartCo, "Game.dll", "", [](sys::ClassBuilder<StartCo>& c) { c.Method("Start", &StartCo::Start); })
BRUME_SCRIPT_CLASS_IMPL(StartPlain, "Game.dll", "", [](sys::ClassBuilder<StartPlain>& c) { c.Method("Start", &StartPlain::Start); })
BRUME_SCRIPT_CLASS_IMPL(UpdateCo, "Game.dll", "", [](sys::ClassBuilder<UpdateCo>& c) { c.Method("Update", &UpdateCo::Update); })
BRUME_SCRIPT_CLASS_IMPL(AwakeParam, "Game.dll", "", [](sys::ClassBuilder<AwakeParam>& c) { c.Method("Awake", &AwakeParam::Awake); })
BRUME_SCRIPT_CLASS_IMPL(RenderOne, "Game.dll", "",
                        [](sys::ClassBuilder<RenderOne>& c) { c.Method("OnRenderImage", &RenderOne::OnRenderImage); })
BRUME_SCRIPT_CLASS_IMPL(RenderTwo, "Game.dll", "",
                        [](sys::ClassBuilder<RenderTwo>& c) { c.Method("OnRenderImage", &RenderTwo::OnRenderImage); })
BRUME_SCRIPT_CLASS_IMPL(BaseEnable, "Game.dll", "", [](sys::ClassBuilder<BaseEnable>& c) {
    c.Method("OnEnable", &BaseEnable::OnEnable).Method("OnDisable", &BaseEnable::OnDisable);
})
BRUME_SCRIPT_CLASS_IMPL(DerivedEnable, "Game.dll", "", [](sys::ClassBuilder<DerivedEnable>& c) {
    c.Method("OnEnable", &DerivedEnable::OnEnable).Method("Update", &DerivedEnable::Update);
})
BRUME_SCRIPT_CLASS_IMPL(Abstract, "Game.dll", "", [](sys::ClassBuilder<Abstract>& c) { c.Class().flags |= sys::kClassAbstract; })
BRUME_SCRIPT_CLASS_IMPL(Generic, "Game.dll", "",
                        [](sys::ClassBuilder<Generic>& c) { c.Class().kind |= sys::kKindGenericDefinition; })
BRUME_SCRIPT_CLASS_IMPL(Unrelated, "Game.dll", "", [](sys::ClassBuilder<Unrelated>&) {})

namespace
{
class ScriptCaches : public ScriptWorld
{
protected:
    // A built cache and what building it logged.
    struct Built
    {
        MonoScriptCache* cache;
        std::vector<std::string> log;
    };
    Built Build(sys::ScriptClass* klass)
    {
        LogCapture log;
        MonoScriptCache* cache = MonoScriptCache::GetOrCreate(klass, nullptr, 0);
        cache->Retain();
        m_Held.push_back(cache);
        return Built{cache, log.Messages()};
    }
    void TearDown() override
    {
        for (MonoScriptCache* cache : m_Held)
            cache->Release();
        ScriptWorld::TearDown();
    }
    std::vector<MonoScriptCache*> m_Held;
};

TEST_F(ScriptCaches, TheSignatureTable)
{
    using Log = std::vector<std::string>;
    Built startCo = Build(StartCo::StaticClass());
    EXPECT_EQ(nullptr, startCo.cache->GetMethod(kSlotStart));
    EXPECT_NE(nullptr, startCo.cache->GetMethod(kSlotCoroutineStart));
    Built startPlain = Build(StartPlain::StaticClass());
    EXPECT_NE(nullptr, startPlain.cache->GetMethod(kSlotStart));
    EXPECT_EQ(startPlain.cache->GetMethod(kSlotStart), startPlain.cache->GetMethod(kSlotCoroutineStart));

    Built updateCo = Build(UpdateCo::StaticClass());
    EXPECT_EQ(nullptr, updateCo.cache->GetMethod(kSlotUpdate));
    EXPECT_EQ((Log{"Script error (UpdateCo): Update() can not be a coroutine."}), updateCo.log);
    Built awake = Build(AwakeParam::StaticClass());
    EXPECT_EQ(nullptr, awake.cache->GetMethod(kSlotAwake));
    EXPECT_EQ((Log{"Script error (AwakeParam): Awake() can not take parameters."}), awake.log);
    Built renderOne = Build(RenderOne::StaticClass());
    EXPECT_EQ(nullptr, renderOne.cache->GetMethod(kSlotOnRenderImage));
    EXPECT_EQ((Log{"Script error (RenderOne): OnRenderImage.\nThe function must have exactly 2 parameters.\nThe function "
                   "will be ignored."}),
              renderOne.log);
    Built renderTwo = Build(RenderTwo::StaticClass());
    EXPECT_NE(nullptr, renderTwo.cache->GetMethod(kSlotOnRenderImage));
    EXPECT_TRUE(renderTwo.log.empty());

    Built derived = Build(DerivedEnable::StaticClass());
    ASSERT_NE(nullptr, derived.cache->GetMethod(kSlotOnEnable));
    EXPECT_EQ(DerivedEnable::StaticClass(), ScriptingMethodGetClass(derived.cache->GetMethod(kSlotOnEnable)));
    EXPECT_EQ(BaseEnable::StaticClass(), ScriptingMethodGetClass(derived.cache->GetMethod(kSlotOnDisable)));
    EXPECT_EQ(nullptr, derived.cache->GetMethod(kSlotUpdate)) << "a static Update is no callback";
    EXPECT_EQ(kScriptTypeMonoBehaviour, derived.cache->GetScriptType());

    EXPECT_EQ(kScriptTypeClassIsAbstract, Build(Abstract::StaticClass()).cache->GetScriptType());
    EXPECT_EQ(kScriptTypeClassIsGeneric, Build(Generic::StaticClass()).cache->GetScriptType());
    EXPECT_EQ(kScriptTypeClassNotDerived, Build(Unrelated::StaticClass()).cache->GetScriptType());
    EXPECT_EQ(kScriptTypeScriptableObject, Build(Asset::StaticClass()).cache->GetScriptType());
    EXPECT_EQ(kScriptTypeClassMissing, Build(nullptr).cache->GetScriptType());
    EXPECT_EQ(0u, Build(Abstract::StaticClass()).cache->GetMethodCount());
}

TEST_F(ScriptCaches, TypeMessages)
{
    EXPECT_EQ("The referenced script (Unknown) on this Behaviour is missing!",
              std::string(MonoScriptCache::ScriptTypeMessage(kScriptTypeClassMissing, "").c_str()));
    EXPECT_EQ("The class named 'X' is abstract. The script class can't be abstract!",
              std::string(MonoScriptCache::ScriptTypeMessage(kScriptTypeClassIsAbstract, "X").c_str()));
    EXPECT_TRUE(MonoScriptCache::ScriptTypeMessage(kScriptTypeMonoBehaviour, "X").empty());
}

TEST_F(ScriptCaches, OneRecordPerClassSharedUntilTheLastHolderGoes)
{
    MonoScriptCache* a = MonoScriptCache::GetOrCreate(Lifecycle::StaticClass(), nullptr, 0);
    a->Retain();
    MonoScriptCache* b = MonoScriptCache::GetOrCreate(Lifecycle::StaticClass(), nullptr, 0);
    EXPECT_EQ(a, b);
    b->Retain();
    EXPECT_EQ(a, m_Manager->FindScriptCache(a->GetKey()));
    b->Release();
    a->Release();
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(~reinterpret_cast<uint64_t>(Lifecycle::StaticClass())));
}

TEST_F(ScriptCaches, HoldersOnTwoThreadsShareTheRecordWithoutFreeingItUnderEachOther)
{
    // Each round takes the record (found in the map, or built and stored)
    // and lets it go, so the map's record is often about to be freed by one
    // thread while the other finds it.
    std::atomic<bool> start{false};
    std::atomic<int> wrongClass{0};
    auto work = [&] {
        ScriptingAttachCurrentThreadIfNeeded(ScriptingGetRootDomain());
        while (!start.load())
        {
        }
        for (int i = 0; i < 3000; ++i)
        {
            MonoScriptCache* cache = MonoScriptCache::Acquire(Lifecycle::StaticClass(), nullptr, 0);
            if (cache->GetClass() != Lifecycle::StaticClass() || cache->GetReferenceCount() < 1)
                ++wrongClass;
            cache->Release();
        }
    };
    std::thread other(work);
    start = true;
    work();
    other.join();
    EXPECT_EQ(0, wrongClass.load());
    EXPECT_EQ(nullptr, m_Manager->FindScriptCache(~reinterpret_cast<uint64_t>(Lifecycle::StaticClass())));
}

// --- script assets ---------------------------------------------------------------------

TEST_F(ScriptCaches, ScriptAssetsRoundTripThroughTheProjectWriter)
{
    MonoScript* script = NewTestObject<MonoScript>();
    script->Init("text", "Lifecycle", "", "Game.dll");
    script->SetName("Lifecycle");
    script->SetExecutionOrder(-5);
    Hash128 hash;
    hash.u32[0] = 0x01020304;
    hash.u32[3] = 0xa0b0c0d0;
    script->SetPropertiesHash(hash);
    SerializedFileWriter writer;
    ASSERT_GE(writer.AddObject(1, *script), 0);
    Object::DestroyAndFree(script);
    const std::string path = FreshPath("scripts.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    LogCapture log;
    MonoScript* loaded =
        PPtr<MonoScript>(GetPersistentManager()->InstanceIdForPathAndLocalId(core::string(path.c_str()), 1)).Get();
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(0u, log.Count()) << (log.Count() != 0 ? log.Messages()[0] : "");
    EXPECT_EQ("Lifecycle", std::string(loaded->GetScriptClassName().c_str()));
    EXPECT_EQ("Game.dll", std::string(loaded->GetAssemblyName().c_str()));
    EXPECT_EQ("text", std::string(loaded->GetScriptText().c_str()));
    EXPECT_EQ(-5, loaded->GetExecutionOrder());
    EXPECT_EQ(hash, loaded->GetPropertiesHash());
    EXPECT_EQ(Lifecycle::StaticClass(), loaded->GetClass()) << "the class resolves after loading";
    DestroyObjectById(loaded->GetInstanceID(), true);
}

TEST_F(ScriptCaches, ScriptNamesAndLookups)
{
    MonoScript* nested = NewTestObject<MonoScript>();
    nested->InitFromClass(scriptingtests::Inner::Deep::StaticClass());
    EXPECT_EQ("GameScript/Inner/Deep", std::string(nested->GetScriptClassName().c_str()));
    MonoScript* plain = CreateMonoScriptForClass(Lifecycle::StaticClass());
    EXPECT_EQ("Lifecycle", std::string(plain->GetFullClassName().c_str()));
    MonoScript* later = CreateMonoScriptForClass(Lifecycle::StaticClass());
    ASSERT_LT(later->GetInstanceID(), plain->GetInstanceID()) << "run-time ids count down";
    EXPECT_EQ(later, FindMonoScriptForClass(Lifecycle::StaticClass())) << "the lower id wins";
    MonoScript* spaced = NewTestObject<MonoScript>();
    spaced->Init("", "Cls", "A.B", "Game.dll");
    m_Manager->InsertScript(spaced->GetInstanceID());
    EXPECT_EQ("A.B.Cls", std::string(spaced->GetFullClassName().c_str()));
    EXPECT_EQ(spaced, FindMonoScriptByClassName("A.B.Cls"));
    EXPECT_EQ(spaced, FindMonoScriptByClassName("Cls"));
    EXPECT_EQ(nullptr, FindMonoScriptByClassName("B.Cls"));

    MonoScriptCache* before = plain->GetScriptCache();
    plain->AfterLoad(static_cast<AfterLoadMode>(2));
    EXPECT_EQ(before, plain->GetScriptCache());
    for (MonoScript* each : {nested, plain, later, spaced})
        Object::DestroyAndFree(each);
}

TEST_F(ScriptCaches, TextAssetsKeepEveryByte)
{
    TextAsset* text = NewTestObject<TextAsset>();
    const char bytes[] = {'a', '\0', 'b', 'c', 'd'};
    text->SetScriptText(core::string(bytes, sizeof(bytes)));
    ScriptingArrayPtr array = text->GetBytesAsArray();
    ASSERT_EQ(5u, ScriptingArrayLength(array));
    EXPECT_EQ(0, std::memcmp(bytes, ScriptingArrayElementAddress(array, 0, 1), 5));
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    WriteObjectToVector(*text, stream, 0);
    TextAsset* copy = NewTestObject<TextAsset>();
    ReadObjectFromVector(*copy, stream, 0);
    EXPECT_EQ(5u, copy->GetScriptText().size());
    EXPECT_EQ(0, std::memcmp(bytes, copy->GetScriptText().data(), 5));
    EXPECT_EQ(0u, stream.size() % 4) << "padded to 4 bytes";
    text->SetScriptText(core::string());
    EXPECT_EQ(0u, ScriptingArrayLength(text->GetBytesAsArray()));
    Object::DestroyAndFree(text);
    Object::DestroyAndFree(copy);
}
} // namespace
