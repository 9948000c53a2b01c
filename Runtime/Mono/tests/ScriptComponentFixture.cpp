#include "Runtime/Mono/tests/ScriptComponentFixture.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace sctests
{
namespace
{
constexpr const char* kCore = "BrumeEngine.CoreModule.dll";
double g_Now = 0;
double Clock()
{
    return g_Now;
}

std::string NameOf(sys::Object* script)
{
    MonoBehaviour* native = NativeOf(script);
    return native != nullptr ? native->GetName() : "<gone>";
}

// The engine's coroutine entry points as the core module offers them.
class SetupCoroutine : public sys::Object
{
    BRUME_SCRIPT_CLASS(SetupCoroutine, sys::Object)
public:
    static void InvokeMoveNext(sys::Object* enumerator, intptr_t result)
    {
        *reinterpret_cast<uint8_t*>(result) = static_cast<sys::Enumerator*>(enumerator)->MoveNext() ? 1 : 0;
    }
    // Reflection's conversions, as far as the tests need them: strings to
    // integers.
    static sys::Object* InvokeMember(sys::Object* target, sys::String* name, sys::Object* argument)
    {
        const core::string methodName = ScriptingStringToCore(name);
        sys::ScriptMethod* method = target->GetClass()->FindMethod(methodName.c_str(), 1);
        if (method == nullptr)
            sys::RaiseNew("System", "MissingMethodException", methodName.c_str());
        int32_t parsed = 0;
        void* arguments[1] = {argument};
        if (method->parameters[0]->kind == sys::kTypeI4 && argument != nullptr &&
            argument->IsInstanceOf(sys::String::StaticClass()))
        {
            parsed = std::atoi(ScriptingStringToCore(static_cast<sys::String*>(argument)).c_str());
            arguments[0] = &parsed;
        }
        sys::Object* exception = nullptr;
        sys::Object* result = sys::RuntimeInvoke(method, target, arguments, &exception);
        if (exception != nullptr)
            sys::Raise(exception);
        return result;
    }
};
} // namespace

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

std::map<std::string, std::string>& Actions()
{
    static std::map<std::string, std::string> actions;
    return actions;
}

MonoBehaviour* NativeOf(sys::Object* script)
{
    return script != nullptr ? static_cast<MonoBehaviour*>(static_cast<EngineObject*>(script)->m_CachedPtr) : nullptr;
}

CoroutineHandle::~CoroutineHandle()
{
    // The scripting handle's finalizer.
    CoroutineCleanupCoroutineGC(static_cast<NativeCoroutine*>(m_Ptr));
}

void Lifecycle::Hook(const char* method)
{
    const std::string key = NameOf(this) + ":" + method;
    Log().push_back(key);
    auto it = Actions().find(key);
    if (it == Actions().end())
        return;
    MonoBehaviour* native = NativeOf(this);
    const std::string& action = it->second;
    if (action == "disable")
        native->SetEnabled(false);
    else if (action == "destroy")
        DestroyObjectImmediate(native);
    else if (action == "destroygo")
        DestroyObjectImmediate(native->GetGameObjectPtr());
    else if (action == "throw")
        sys::RaiseNew("System", "InvalidOperationException", key.c_str());
}

void Asset::Awake() { Log().push_back(NameOf(this) + ":Awake"); }
void Asset::OnEnable() { Log().push_back(NameOf(this) + ":OnEnable"); }
void Asset::OnDisable() { Log().push_back(NameOf(this) + ":OnDisable"); }
void Asset::OnDestroy() { Log().push_back(NameOf(this) + ":OnDestroy"); }

std::string Runner::Label()
{
    return NameOf(this);
}

sys::Routine Runner::Start()
{
    Log().push_back(Label() + ":Start begin");
    co_yield nullptr;
    Log().push_back(Label() + ":Start end");
}

void Runner::Update()
{
    Log().push_back(Label() + ":Update");
}

sys::Routine Runner::Steps()
{
    for (int i = 0; i < 3; ++i)
    {
        Log().push_back(Label() + ":step " + std::to_string(i));
        if (i < 2)
            co_yield nullptr;
    }
}

sys::Routine Runner::Seconds(float seconds)
{
    auto wait = sys::New<WaitForSeconds>();
    wait->m_Seconds = seconds;
    co_yield wait;
    Log().push_back(Label() + ":after seconds");
}

sys::Routine Runner::Fixed()
{
    co_yield sys::New<WaitForFixedUpdate>();
    Log().push_back(Label() + ":after fixed");
}

sys::Routine Runner::EndOfFrame()
{
    co_yield sys::New<WaitForEndOfFrame>();
    Log().push_back(Label() + ":after end of frame");
}

sys::Routine Runner::Inner()
{
    Log().push_back(Label() + ":inner begin");
    co_yield nullptr;
    Log().push_back(Label() + ":inner end");
}

sys::Routine Runner::Outer()
{
    co_yield Inner();
    Log().push_back(Label() + ":outer end");
}

sys::Routine Runner::Quick()
{
    Log().push_back(Label() + ":quick");
    co_return;
}

sys::Routine Runner::OuterOfQuick()
{
    co_yield Quick();
    Log().push_back(Label() + ":after quick");
}

sys::Routine Runner::Await()
{
    co_yield m_Awaited;
    Log().push_back(Label() + ":awaited");
}

sys::Routine Runner::AwaitOperation()
{
    co_yield m_Operation;
    Log().push_back(Label() + ":after operation");
}

sys::Routine Runner::Nothing()
{
    Log().push_back(Label() + ":nothing");
    co_return;
}

sys::Routine Runner::Throws()
{
    co_yield nullptr;
    sys::RaiseNew("System", "InvalidOperationException", "coroutine threw");
}

sys::Routine Runner::YieldsNonEnumerator()
{
    co_yield m_Yielded;
    Log().push_back(Label() + ":after yielded object");
}

std::string Receiver::Label()
{
    return NameOf(this);
}

void Receiver::TakeFloat(float value) { Log().push_back(Label() + ":TakeFloat " + std::to_string(value)); }
void Receiver::TakeInt(int32_t value) { Log().push_back(Label() + ":TakeInt " + std::to_string(value)); }
void Receiver::TakeTwo(int32_t, int32_t) { Log().push_back(Label() + ":TakeTwo"); }
void Receiver::NoArgs() { Log().push_back(Label() + ":NoArgs"); }
void Receiver::Tick() { Log().push_back(Label() + ":Tick"); }
void Receiver::Msg70612() { Log().push_back(Label() + ":Msg70612"); }
void Receiver::Msg122656() { Log().push_back(Label() + ":Msg122656"); }
void Receiver::TestScriptCall() { Log().push_back(Label() + ":TestScriptCall"); }
void Receiver::TestNotWhenDisabled() { Log().push_back(Label() + ":TestNotWhenDisabled"); }

void Receiver::Boom()
{
    Log().push_back(Label() + ":Boom");
    sys::RaiseNew("System", "InvalidOperationException", "boom");
}

void Receiver::Ping()
{
    const std::string key = Label() + ":Ping";
    Log().push_back(key);
    auto it = Actions().find(key);
    if (it == Actions().end())
        return;
    MonoBehaviour* native = NativeOf(this);
    if (it->second == "destroygo")
        DestroyObjectImmediate(native->GetGameObjectPtr());
    else if (it->second == "addsibling")
        for (int i = 0; i < 8; ++i)
            AddComponent(*native->GetGameObjectPtr(), TypeOf<MonoBehaviour>(), Bystander::StaticClass(), nullptr);
    else if (it->second == "destroynext")
    {
        GameObject* go = native->GetGameObjectPtr();
        const int index = go->GetComponentIndex(native);
        DestroyObjectImmediate(go->GetComponentAtIndex(size_t(index) + 1));
    }
}

void Bystander::Ping()
{
    Log().push_back(NativeOf(this)->GetName() + std::string(":Bystander Ping"));
}

// --- the frame loop --------------------------------------------------------------------------

void ScriptWorld::SetUp()
{
    Log().clear();
    Actions().clear();
    g_Now = 0;
    SetTimeManagerClock(&Clock);
    m_Time = NewTestObject<TimeManager>();
    m_Time->ResetTime(true);
    GameManagerTable::Set(kTimeManagerSlot, m_Time);
    m_Calls = NewTestObject<DelayedCallManager>();
    GameManagerTable::Set(kDelayedCallManagerSlot, m_Calls);
    m_Manager = scriptingtests::MakeTestMonoManager();
    for (int i = 0; i < 3; ++i)
    {
        g_Now += 0.1;
        m_Time->Update();
        while (m_Time->StepFixedTime())
        {
        }
    }
}

void ScriptWorld::TearDown()
{
    for (int32_t id : m_Objects)
        if (Object* object = PPtr<Object>(id).Get())
            DestroyObjectImmediate(object);
    Object::DestroyAndFree(m_Calls);
    GameManagerTable::Set(kDelayedCallManagerSlot, nullptr);
    scriptingtests::DestroyTestMonoManager(m_Manager);
    Object::DestroyAndFree(m_Time);
    GameManagerTable::Set(kTimeManagerSlot, nullptr);
    SetTimeManagerClock(nullptr);
    sys::RuntimeCollectPending();
    EXPECT_EQ(0, NativeCoroutineLiveCount());
}

GameObject* ScriptWorld::MakeObject(const char* name, bool active, GameObject* parent)
{
    GameObject* go = MakeTestGameObject(name, parent, nullptr, active);
    m_Objects.push_back(go->GetInstanceID());
    return go;
}

MonoBehaviour* ScriptWorld::AddScript(GameObject& go, sys::ScriptClass* klass)
{
    core::string error;
    Brume::Component* added = AddComponent(go, TypeOf<MonoBehaviour>(), klass, &error);
    EXPECT_TRUE(error.empty()) << error.c_str();
    return static_cast<MonoBehaviour*>(added);
}

void ScriptWorld::Frame()
{
    g_Now += 0.1;
    m_Time->Update();
    m_Calls->Update(DelayedCallManager::kRunStartupFrame);
    while (m_Time->StepFixedTime())
    {
        GetFixedBehaviourManager().Update();
        m_Calls->Update(DelayedCallManager::kRunFixedFrameRate);
    }
    GetBehaviourManager().Update();
    m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    GetLateBehaviourManager().Update();
    m_Calls->Update(DelayedCallManager::kRunDynamicFrameRate);
    m_Calls->Update(DelayedCallManager::kEndOfFrame);
}

std::vector<std::string> ScriptWorld::Take()
{
    std::vector<std::string> out;
    out.swap(Log());
    return out;
}

void ScriptWorld::Destroy(GameObject* go)
{
    DestroyObjectImmediate(go);
}
} // namespace sctests

using namespace sctests;
BRUME_SCRIPT_CLASS_IMPL(ComponentWrapper, kCore, "BrumeEngine", [](sys::ClassBuilder<ComponentWrapper>& c) { c.Name("Component"); })
BRUME_SCRIPT_CLASS_IMPL(BehaviourWrapper, kCore, "BrumeEngine", [](sys::ClassBuilder<BehaviourWrapper>& c) { c.Name("Behaviour"); })
BRUME_SCRIPT_CLASS_IMPL(MonoBehaviourWrapper, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<MonoBehaviourWrapper>& c) { c.Name("MonoBehaviour"); })
BRUME_SCRIPT_CLASS_IMPL(ScriptableObjectWrapper, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<ScriptableObjectWrapper>& c) { c.Name("ScriptableObject"); })
BRUME_SCRIPT_CLASS_IMPL(RenderTextureWrapper, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<RenderTextureWrapper>& c) { c.Name("RenderTexture"); })
BRUME_SCRIPT_CLASS_IMPL(SetupCoroutine, kCore, "BrumeEngine", [](sys::ClassBuilder<SetupCoroutine>& c) {
    c.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext).Method("InvokeMember", &SetupCoroutine::InvokeMember);
})
BRUME_SCRIPT_CLASS_IMPL(YieldInstruction, kCore, "BrumeEngine", [](sys::ClassBuilder<YieldInstruction>&) {})
BRUME_SCRIPT_CLASS_IMPL(WaitForSeconds, kCore, "BrumeEngine",
                        [](sys::ClassBuilder<WaitForSeconds>& c) { c.Field("m_Seconds", &WaitForSeconds::m_Seconds); })
BRUME_SCRIPT_CLASS_IMPL(WaitForFixedUpdate, kCore, "BrumeEngine", [](sys::ClassBuilder<WaitForFixedUpdate>&) {})
BRUME_SCRIPT_CLASS_IMPL(WaitForEndOfFrame, kCore, "BrumeEngine", [](sys::ClassBuilder<WaitForEndOfFrame>&) {})
BRUME_SCRIPT_CLASS_IMPL(CoroutineHandle, kCore, "BrumeEngine", [](sys::ClassBuilder<CoroutineHandle>& c) {
    c.Name("Coroutine").Field("m_Ptr", &CoroutineHandle::m_Ptr, sys::kFieldPrivate);
})
BRUME_SCRIPT_CLASS_IMPL(Lifecycle, "Game.dll", "", [](sys::ClassBuilder<Lifecycle>& c) {
    c.Method("Awake", &Lifecycle::Awake)
        .Method("OnEnable", &Lifecycle::OnEnable)
        .Method("Start", &Lifecycle::Start)
        .Method("Update", &Lifecycle::Update)
        .Method("LateUpdate", &Lifecycle::LateUpdate)
        .Method("FixedUpdate", &Lifecycle::FixedUpdate)
        .Method("OnDisable", &Lifecycle::OnDisable)
        .Method("OnDestroy", &Lifecycle::OnDestroy);
})
BRUME_SCRIPT_CLASS_IMPL(Asset, "Game.dll", "", [](sys::ClassBuilder<Asset>& c) {
    c.Method("Awake", &Asset::Awake)
        .Method("OnEnable", &Asset::OnEnable)
        .Method("OnDisable", &Asset::OnDisable)
        .Method("OnDestroy", &Asset::OnDestroy);
})
BRUME_SCRIPT_CLASS_IMPL(Runner, "Game.dll", "", [](sys::ClassBuilder<Runner>& c) {
    c.Method("Start", &Runner::Start)
        .Method("Update", &Runner::Update)
        .Method("Steps", &Runner::Steps)
        .Method("Seconds", &Runner::Seconds)
        .Method("Fixed", &Runner::Fixed)
        .Method("EndOfFrame", &Runner::EndOfFrame)
        .Method("Outer", &Runner::Outer)
        .Method("Inner", &Runner::Inner)
        .Method("OuterOfQuick", &Runner::OuterOfQuick)
        .Method("Quick", &Runner::Quick)
        .Method("Await", &Runner::Await)
        .Method("AwaitOperation", &Runner::AwaitOperation)
        .Method("Nothing", &Runner::Nothing)
        .Method("Throws", &Runner::Throws)
        .Method("YieldsNonEnumerator", &Runner::YieldsNonEnumerator);
})
BRUME_SCRIPT_CLASS_IMPL(Receiver, "Game.dll", "", [](sys::ClassBuilder<Receiver>& c) {
    c.Method("TakeFloat", &Receiver::TakeFloat)
        .Method("TakeInt", &Receiver::TakeInt)
        .Method("TakeTwo", &Receiver::TakeTwo)
        .Method("NoArgs", &Receiver::NoArgs)
        .Method("Ping", &Receiver::Ping)
        .Method("Tick", &Receiver::Tick)
        .Method("Boom", &Receiver::Boom)
        .Method("Msg70612", &Receiver::Msg70612)
        .Method("Msg122656", &Receiver::Msg122656)
        .Method("TestScriptCall", &Receiver::TestScriptCall)
        .Method("TestNotWhenDisabled", &Receiver::TestNotWhenDisabled);
})
BRUME_SCRIPT_CLASS_IMPL(Bystander, "Game.dll", "", [](sys::ClassBuilder<Bystander>& c) { c.Method("Ping", &Bystander::Ping); })
BRUME_SCRIPT_CLASS_IMPL(NotAnEnumerator, "Game.dll", "", [](sys::ClassBuilder<NotAnEnumerator>& c) {
    c.Implements(sys::RuntimeCorlibClass("System.Collections", "IEnumerator"));
})
