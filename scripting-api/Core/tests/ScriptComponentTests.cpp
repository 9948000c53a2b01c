// The script component base (invokes and coroutines with their argument
// checks), debug logging through the script logger, the stream callbacks
// and the data attributes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/Routine.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Debug.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/ManagedStreamHelpers.h"
#include "scripting-api/Core/MonoBehaviour.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

using namespace scriptapitests;
namespace BE = BrumeEngine;

namespace
{
class Batter : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(Batter, BE::MonoBehaviour)
public:
    void Swing() {}
    sys::Routine Warmup()
    {
        for (;;)
            co_yield nullptr;
    }
};

// Records Start and OnGUI.
class GuiScript : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(GuiScript, BE::MonoBehaviour)
public:
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    void Start() { Calls().push_back("Start"); }
    void OnGUI() { Calls().push_back("OnGUI"); }
};

// The GUI module's stand-in: records what script components ask of it.
class StubGUI : public IIMGUI
{
public:
    ScriptingClassPtr GetGUIStyleClass() override { return nullptr; }
    bool DoGUI(int32_t, void* guiState, int32_t, int32_t, ScriptingMethodPtr, int32_t) override
    {
        GuiScript::Calls().push_back("DoGUI");
        states.push_back(guiState);
        return true;
    }
    void AddGUIBehaviour(BehaviourListNode&) override { ++added; }
    uint32_t GetGUITargetMask(ScriptingClassPtr) override { return 2; }
    int added = 0;
    std::vector<void*> states;
};

// The core module's texture and image-effect attribute classes, as the core
// class table finds them.
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
class TestRenderTexture : public BE::Object
{
    BRUME_SCRIPT_CLASS(TestRenderTexture, BE::Object)
};
class TestImageEffectOpaque : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(TestImageEffectOpaque, sys::Attribute)
};
class TestImageEffectAfterScale : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(TestImageEffectAfterScale, sys::Attribute)
};
class TestImageEffectTransformsToLDR : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(TestImageEffectTransformsToLDR, sys::Attribute)
};

// Image effects: OnRenderImage without attributes, opaque and after scale
// (opaque wins), after scale with the LDR mark.
class PlainEffect : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(PlainEffect, BE::MonoBehaviour)
public:
    static std::vector<std::string>& Calls()
    {
        static std::vector<std::string> calls;
        return calls;
    }
    void Start() { Calls().push_back("Start"); }
    void OnRenderImage(TestRenderTexture*, TestRenderTexture*) { Calls().push_back("OnRenderImage"); }
};
class OpaqueEffect : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(OpaqueEffect, BE::MonoBehaviour)
public:
    void OnRenderImage(TestRenderTexture*, TestRenderTexture*) {}
};
class AfterScaleEffect : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(AfterScaleEffect, BE::MonoBehaviour)
public:
    void OnRenderImage(TestRenderTexture*, TestRenderTexture*) {}
};

// The camera stand-in: one game object has the filter list.
GameObject* g_CameraObject = nullptr;
ImageFilters* g_CameraFilters = nullptr;
ImageFilters* CameraFiltersOf(GameObject& go)
{
    return &go == g_CameraObject ? g_CameraFilters : nullptr;
}

class AudioScript : public BE::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(AudioScript, BE::MonoBehaviour)
public:
    void OnAudioFilterRead(sys::Object*, int32_t) {}
};

// The audio module's stand-in: one filter and DSP token, the bypass calls.
class StubAudio : public IAudio
{
public:
    void SetPaused(bool) override {}
    void StopVideoTextures() override {}
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour&) override
    {
        ++created;
        return reinterpret_cast<AudioCustomFilter*>(&filterToken);
    }
    void DestroyCustomFilter(AudioCustomFilter* filter) override
    {
        if (filter == reinterpret_cast<AudioCustomFilter*>(&filterToken))
            ++destroyed;
    }
    audiokit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override { return Dsp(); }
    audiokit::DSP* GetCustomFilterDSP(AudioCustomFilter*) override { return Dsp(); }
    int32_t SetDSPBypass(audiokit::DSP* dsp, bool bypass) override
    {
        if (dsp == Dsp())
            bypasses.push_back(bypass);
        return 0;
    }
    audiokit::DSP* Dsp() { return reinterpret_cast<audiokit::DSP*>(&dspToken); }
    int filterToken = 0;
    int dspToken = 0;
    int created = 0;
    int destroyed = 0;
    std::vector<bool> bypasses;
};

// A stream over a few bytes that records its reads.
class TestStream : public sys::Stream
{
    BRUME_SCRIPT_CLASS(TestStream, sys::Stream)
public:
    bool canRead = true;
    bool canSeek = true;
    int reads = 0;
    bool get_CanRead() override { return canRead; }
    bool get_CanSeek() override { return canSeek; }
    int32_t Read(sys::Array*, int32_t, int32_t count) override
    {
        ++reads;
        return count;
    }
    int64_t Seek(int64_t offset, int32_t) override { return offset; }
    int64_t get_Length() override { return 42; }
};

sys::String* S(const char* text)
{
    return sys::String::NewUTF8(text);
}

class ScriptComponentTest : public testing::Test
{
protected:
    void SetUp() override
    {
        StartScriptingApi();
        go = BE::GameObject::Create(S("Batter"));
        batter = go->AddComponent<Batter>();
        ASSERT_NE(nullptr, batter);
    }
    void TearDown() override
    {
        BE::Object::DestroyImmediate(go.Get());
        sys::RuntimeCollectPending();
    }
    ::MonoBehaviour& Native() { return *static_cast<::MonoBehaviour*>(batter->m_CachedPtr); }
    sys::Ref<BE::GameObject> go;
    Batter* batter = nullptr;
};
} // namespace

BRUME_SCRIPT_CLASS_IMPL(Batter, "Tests.dll", "", [](sys::ClassBuilder<Batter>& c) {
    c.Method("Swing", &Batter::Swing).Method("Warmup", &Batter::Warmup);
})
BRUME_SCRIPT_CLASS_IMPL(GuiScript, "Tests.dll", "", [](sys::ClassBuilder<GuiScript>& c) {
    c.Method("Start", &GuiScript::Start).Method("OnGUI", &GuiScript::OnGUI);
})
BRUME_SCRIPT_CLASS_IMPL(TestStream, "Tests.dll", "", [](sys::ClassBuilder<TestStream>&) {})
BRUME_SCRIPT_CLASS_IMPL(TestRenderTexture, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<TestRenderTexture>& c) { c.Name("RenderTexture"); })
BRUME_SCRIPT_CLASS_IMPL(TestImageEffectOpaque, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<TestImageEffectOpaque>& c) { c.Name("ImageEffectOpaque"); })
BRUME_SCRIPT_CLASS_IMPL(TestImageEffectAfterScale, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<TestImageEffectAfterScale>& c) { c.Name("ImageEffectAfterScale"); })
BRUME_SCRIPT_CLASS_IMPL(TestImageEffectTransformsToLDR, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<TestImageEffectTransformsToLDR>& c) {
                            c.Name("ImageEffectTransformsToLDR");
                        })
BRUME_SCRIPT_CLASS_IMPL(PlainEffect, "Tests.dll", "", [](sys::ClassBuilder<PlainEffect>& c) {
    c.Method("Start", &PlainEffect::Start).Method("OnRenderImage", &PlainEffect::OnRenderImage);
})
BRUME_SCRIPT_CLASS_IMPL(OpaqueEffect, "Tests.dll", "", [](sys::ClassBuilder<OpaqueEffect>& c) {
    c.Method("OnRenderImage", &OpaqueEffect::OnRenderImage)
        .Attribute<TestImageEffectAfterScale>()
        .Attribute<TestImageEffectOpaque>();
})
BRUME_SCRIPT_CLASS_IMPL(AfterScaleEffect, "Tests.dll", "", [](sys::ClassBuilder<AfterScaleEffect>& c) {
    c.Method("OnRenderImage", &AfterScaleEffect::OnRenderImage)
        .Attribute<TestImageEffectAfterScale>()
        .Attribute<TestImageEffectTransformsToLDR>();
})
BRUME_SCRIPT_CLASS_IMPL(AudioScript, "Tests.dll", "", [](sys::ClassBuilder<AudioScript>& c) {
    c.Method("OnAudioFilterRead", &AudioScript::OnAudioFilterRead);
})

TEST_F(ScriptComponentTest, RepeatRates)
{
    static const struct
    {
        float rate;
        bool raises;
    } kRows[] = {{0.0f, false},
                 {1e-5f, true},
                 {1e-4f, false},
                 {-1.0f, true},
                 {std::numeric_limits<float>::quiet_NaN(), true}};
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.rate);
        batter->CancelInvoke();
        const Raised raised = RaisedBy([&] { batter->InvokeRepeating("Swing", 1.0f, row.rate); });
        EXPECT_EQ(row.raises ? "BrumeException" : "", raised.className);
        EXPECT_EQ(!row.raises, batter->IsInvoking("Swing"));
        EXPECT_EQ(!row.raises, batter->IsInvoking());
    }
    batter->CancelInvoke("Swing");
    EXPECT_FALSE(batter->IsInvoking());
    // A null name schedules and cancels nothing.
    batter->Invoke(static_cast<sys::String*>(nullptr), 1.0f);
    EXPECT_FALSE(batter->IsInvoking());
    batter->Invoke("Swing", 1.0f);
    batter->CancelInvoke(static_cast<sys::String*>(nullptr));
    EXPECT_FALSE(batter->IsInvoking(static_cast<sys::String*>(nullptr)));
    EXPECT_TRUE(batter->IsInvoking());
}

TEST_F(ScriptComponentTest, CoroutineChecksAndNativeOutcomes)
{
    // Names: null or empty raise before the engine is asked.
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { batter->StartCoroutine(S("")); }).className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { batter->StartCoroutine(static_cast<sys::String*>(nullptr)); }).className);
    // Routines: null first, in all three forms.
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { batter->StartCoroutine(static_cast<sys::Object*>(nullptr)); }).className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { batter->StopCoroutine(static_cast<sys::Object*>(nullptr)); }).className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { batter->StopCoroutine(static_cast<BE::Coroutine*>(nullptr)); }).className);

    // By name and from an enumerator; stopping by name and by handle.
    BE::Coroutine* byName = batter->StartCoroutine("Warmup");
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(1u, Native().GetCoroutineCount());
    batter->StopCoroutine("Warmup");
    EXPECT_EQ(0u, Native().GetCoroutineCount());
    sys::Routine routine = batter->Warmup();
    BE::Coroutine* handle = batter->StartCoroutine(static_cast<sys::Object*>(routine.Get()));
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(1u, Native().GetCoroutineCount());
    batter->StopCoroutine(handle);
    EXPECT_EQ(0u, Native().GetCoroutineCount());
    // A null name reaches the engine unchecked and stops nothing.
    batter->StartCoroutine("Warmup");
    batter->StopCoroutine(static_cast<sys::String*>(nullptr));
    EXPECT_EQ(1u, Native().GetCoroutineCount());
    batter->StopAllCoroutines();
    EXPECT_EQ(0u, Native().GetCoroutineCount());

    LogCapture log;
    EXPECT_EQ(nullptr, batter->StartCoroutine("Nope"));
    EXPECT_EQ(1u, log.Count("Coroutine 'Nope' couldn't be started!"));
    go->SetActive(false);
    EXPECT_EQ(nullptr, batter->StartCoroutine("Warmup"));
    sys::Routine idle = batter->Warmup();
    EXPECT_EQ(nullptr, batter->StartCoroutine(static_cast<sys::Object*>(idle.Get())));
    const std::vector<std::string> messages = log.Messages();
    ASSERT_EQ(3u, messages.size());
    EXPECT_NE(std::string::npos, messages[1].find("Coroutine 'Warmup' couldn't be started because the the game object '"));
    EXPECT_NE(std::string::npos, messages[2].find("Coroutine couldn't be started because the the game object '"));
    go->SetActive(true);
    EXPECT_TRUE(batter->get_useGUILayout());
    batter->set_useGUILayout(false);
    EXPECT_FALSE(batter->get_useGUILayout());
}

TEST_F(ScriptComponentTest, ReceiverCheckComesAfterTheArgument)
{
    // A script-component wrapper bound to a native that is not one.
    ::Transform* loose = NewTestObject<::Transform>();
    sys::Ref<Batter> impostor = sys::New<Batter>();
    impostor->m_CachedPtr = loose;
    sys::Routine routine = batter->Warmup();
    const Raised receiver = RaisedBy([&] { impostor->StartCoroutine(static_cast<sys::Object*>(routine.Get())); });
    EXPECT_EQ("ArgumentException", receiver.className);
    EXPECT_EQ("ArgumentException", RaisedBy([&] { impostor->StartCoroutine("Warmup"); }).className);
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { impostor->StopCoroutine(static_cast<BE::Coroutine*>(nullptr)); }).className);
    impostor->m_CachedPtr = nullptr;
    Object::DestroyAndFree(loose);
}

TEST_F(ScriptComponentTest, DebugKindsReachTheEngine)
{
    LogCapture log;
    BE::Debug::Write("plain");
    BE::Debug::WriteWarning("careful");
    BE::Debug::WriteError("broken");
    BE::Debug::Write(static_cast<sys::Object*>(nullptr));
    BE::Debug::WriteErrorFormat(go.Get(), S("{0}-{1}"), [] {
        sys::Array* args = sys::Array::New(sys::Object::StaticClass(), 2);
        args->SetRef(0, S("a"));
        args->SetRef(1, S("b"));
        return args;
    }());
    ASSERT_EQ(5u, log.Records().size());
    EXPECT_EQ(LogType::Log, log.Records()[0].type);
    EXPECT_EQ("plain", log.Records()[0].message);
    EXPECT_EQ(LogType::Warning, log.Records()[1].type);
    EXPECT_EQ(LogType::Error, log.Records()[2].type);
    EXPECT_EQ("Null", log.Records()[3].message);
    EXPECT_EQ("a-b", log.Records()[4].message);
    EXPECT_EQ(go->GetInstanceID(), log.Records()[4].instanceID);

    // A format the formatter refuses raises; nothing is logged.
    log.Clear();
    sys::Ref<sys::Array> one(sys::Array::New(sys::Object::StaticClass(), 1));
    EXPECT_EQ("FormatException", RaisedBy([&] { BE::Debug::WriteFormat(S("{1}"), one.Get()); }).className);
    EXPECT_EQ(0u, log.Count());

    // Exceptions pass whatever the filter while the logger is enabled.
    BE::ScriptLogger* logger = static_cast<BE::ScriptLogger*>(BE::Debug::get_logger());
    logger->set_filterLogType(BE::LogType::Error);
    BE::Debug::WriteWarning("filtered");
    BE::Debug::WriteException(static_cast<sys::Exception*>(sys::NewException("System", "Exception", "thrown")));
    logger->set_filterLogType(BE::LogType::Log);
    ASSERT_EQ(1u, log.Records().size());
    EXPECT_EQ(LogType::Exception, log.Records()[0].type);
}

TEST(ScriptLogger, AcceptsLogType)
{
    static const struct
    {
        bool enabled;
        int filter;
        int type;
        bool accepts;
    } kRows[] = {{true, 3, 0, true},  {true, 3, 3, true},  {true, 3, 4, true},  {true, 2, 3, false},
                 {true, 0, 0, true},  {true, 0, 2, false}, {true, 0, 4, true},  {true, 4, 0, false},
                 {true, 4, 4, true},  {false, 3, 0, false}, {false, 3, 4, false}};
    BE::ScriptLogger logger;
    for (const auto& row : kRows)
    {
        logger.set_logEnabled(row.enabled);
        logger.set_filterLogType(static_cast<BE::LogType>(row.filter));
        EXPECT_EQ(row.accepts, logger.AcceptsLogType(static_cast<BE::LogType>(row.type)))
            << row.enabled << " " << row.filter << " " << row.type;
    }
}

TEST(ManagedStreamHelpers, ChecksBeforeReading)
{
    StartScriptingApi();
    sys::Ref<TestStream> stream = sys::New<TestStream>();
    sys::Ref<sys::Array> buffer(sys::Array::New(sys::ValueClass<uint8_t>::Get(), 8));
    int32_t read = -1;
    int64_t length = -1;
    const intptr_t readOut = reinterpret_cast<intptr_t>(&read);

    // The result address first, even for a null stream.
    const Raised address = RaisedBy([] { BE::ManagedStreamHelpers::ManagedStreamLength(nullptr, 0); });
    EXPECT_EQ("ArgumentException", address.className);
    EXPECT_EQ("returnValueAddress", address.parameter);
    EXPECT_EQ("ArgumentNullException",
              RaisedBy([&] { BE::ManagedStreamHelpers::ManagedStreamLength(nullptr, readOut); }).className);

    static const struct
    {
        bool canRead, canSeek;
        int32_t offset, count;
        const char* raised;
        const char* parameter;
    } kRows[] = {
        {false, true, 0, 1, "ArgumentException", "stream"},
        {true, false, 0, 1, "ArgumentException", "stream"},
        {true, true, -1, 1, "ArgumentOutOfRangeException", "offset"},
        {true, true, 0, -1, "ArgumentOutOfRangeException", "count"},
        {true, true, 4, 5, "ArgumentException", ""},
        {true, true, 0x7fffffff, 0x7fffffff, "ArgumentException", ""},
        {true, true, 2, 6, "", ""},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.offset << "+" << row.count);
        stream->canRead = row.canRead;
        stream->canSeek = row.canSeek;
        stream->reads = 0;
        const Raised raised = RaisedBy([&] {
            BE::ManagedStreamHelpers::ManagedStreamRead(buffer.Get(), row.offset, row.count, stream.Get(), readOut);
        });
        EXPECT_EQ(row.raised, raised.className);
        EXPECT_EQ(row.parameter, raised.parameter);
        EXPECT_EQ(raised.className.empty() ? 1 : 0, stream->reads);
    }
    EXPECT_EQ(6, read);
    BE::ManagedStreamHelpers::ManagedStreamLength(stream.Get(), reinterpret_cast<intptr_t>(&length));
    EXPECT_EQ(42, length);
    BE::ManagedStreamHelpers::ManagedStreamSeek(7, 0, stream.Get(), reinterpret_cast<intptr_t>(&length));
    EXPECT_EQ(7, length);
}

TEST(DefaultArgumentAttribute, Equality)
{
    StartScriptingApi();
    sys::Ref<BE::DefaultArgumentAttribute> none = sys::New<BE::DefaultArgumentAttribute>();
    sys::Ref<BE::DefaultArgumentAttribute> alsoNone = sys::New<BE::DefaultArgumentAttribute>();
    sys::Ref<BE::DefaultArgumentAttribute> zero = sys::New<BE::DefaultArgumentAttribute>(S("0"));
    sys::Ref<BE::DefaultArgumentAttribute> otherZero = sys::New<BE::DefaultArgumentAttribute>(S("0"));
    EXPECT_TRUE(none->Equals(alsoNone.Get()));
    EXPECT_FALSE(none->Equals(zero.Get()));
    EXPECT_FALSE(zero->Equals(none.Get()));
    EXPECT_TRUE(zero->Equals(otherZero.Get()));
    EXPECT_EQ(zero->GetHashCode(), otherZero->GetHashCode());
    EXPECT_FALSE(zero->Equals(S("0")));
    sys::Ref<BE::ObjectMissingException> missing = sys::New<BE::ObjectMissingException>();
    EXPECT_EQ(static_cast<int32_t>(0x80004003u), missing->m_HResult);
}

TEST_F(ScriptComponentTest, OnGUIBeforeTheFirstUpdateRunsStart)
{
    StubGUI gui;
    ModuleInterfaces::SetIMGUI(&gui);
    GuiScript::Calls().clear();
    GuiScript* script = go->AddComponent<GuiScript>();
    ASSERT_NE(nullptr, script);
    ::MonoBehaviour& native = *static_cast<::MonoBehaviour*>(script->m_CachedPtr);
    EXPECT_EQ(1, gui.added);
    EXPECT_EQ(2u, native.GetGUITargetMask());
    EXPECT_FALSE(native.GetDidStart());
    EXPECT_TRUE(native.DoGUI(0, 0, 0));
    EXPECT_TRUE(native.DoGUI(0, 0, 0));
    EXPECT_EQ((std::vector<std::string>{"Start", "DoGUI", "DoGUI"}), GuiScript::Calls());
    // Without the module nothing is called.
    ModuleInterfaces::SetIMGUI(nullptr);
    EXPECT_FALSE(native.DoGUI(0, 0, 0));
    EXPECT_FALSE(Native().DoGUI(0, 0, 0)); // no OnGUI
}

TEST_F(ScriptComponentTest, GUIStateIsMadeOnceAndFreedWithTheBehaviour)
{
    StubGUI gui;
    ModuleInterfaces::SetIMGUI(&gui);
    GuiScript* script = go->AddComponent<GuiScript>();
    ASSERT_NE(nullptr, script);
    ::MonoBehaviour& native = *static_cast<::MonoBehaviour*>(script->m_CachedPtr);
    EXPECT_EQ(nullptr, native.GetGUIState());
    native.DoGUI(0, 0, 0);
    native.DoGUI(0, 0, 0);
    ASSERT_EQ(2u, gui.states.size());
    EXPECT_NE(nullptr, gui.states[0]);
    EXPECT_EQ(gui.states[0], gui.states[1]);
    EXPECT_EQ(gui.states[0], native.GetGUIState());
    // The module's contents go with the record.
    static int released = 0;
    static int contents = 0;
    released = 0;
    native.GetOrCreateGUIState().contents = &contents;
    native.GetOrCreateGUIState().releaseContents = [](void* c) { released += c == &contents ? 1 : 100; };
    BE::Object::DestroyImmediate(script);
    EXPECT_EQ(1, released);
    ModuleInterfaces::SetIMGUI(nullptr);
}

TEST_F(ScriptComponentTest, ImageFiltersTakeTheirPassFromTheAttributes)
{
    ImageFilters filters;
    g_CameraObject = static_cast<GameObject*>(go->m_CachedPtr);
    g_CameraFilters = &filters;
    SetCameraImageFiltersLookup(&CameraFiltersOf);

    PlainEffect::Calls().clear();
    PlainEffect* plain = go->AddComponent<PlainEffect>();
    OpaqueEffect* opaque = go->AddComponent<OpaqueEffect>();
    AfterScaleEffect* afterScale = go->AddComponent<AfterScaleEffect>();
    ASSERT_TRUE(plain != nullptr && opaque != nullptr && afterScale != nullptr);
    // The component without OnRenderImage registers nothing.
    ASSERT_EQ(3u, filters.GetEntries().size());
    struct Row
    {
        BE::MonoBehaviour* script;
        int32_t pass;
        bool transformsToLDR;
    } const kRows[] = {{plain, 1, false}, {opaque, 0, false}, {afterScale, 2, true}};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const ImageFilterEntry& entry = filters.GetEntries()[i];
        EXPECT_EQ(kRows[i].script->m_CachedPtr, entry.behaviour);
        EXPECT_EQ(kRows[i].pass, entry.passNumber);
        EXPECT_EQ(kRows[i].transformsToLDR, entry.transformsToLDR);
    }

    // Disabled: removed; enabled again: added at the end.
    opaque->set_enabled(false);
    EXPECT_EQ(2u, filters.GetEntries().size());
    opaque->set_enabled(true);
    ASSERT_EQ(3u, filters.GetEntries().size());
    EXPECT_EQ(opaque->m_CachedPtr, filters.GetEntries()[2].behaviour);

    // The camera's call runs Start first.
    const ImageFilterEntry first = filters.GetEntries()[0];
    first.callback(first.behaviour, nullptr, nullptr);
    EXPECT_EQ((std::vector<std::string>{"Start", "OnRenderImage"}), PlainEffect::Calls());

    // A game object without a camera: nothing registered, nothing fails.
    sys::Ref<BE::GameObject> other = BE::GameObject::Create(S("NoCamera"));
    EXPECT_NE(nullptr, other->AddComponent<PlainEffect>());
    EXPECT_EQ(3u, filters.GetEntries().size());
    BE::Object::DestroyImmediate(other.Get());

    BE::Object::DestroyImmediate(plain);
    BE::Object::DestroyImmediate(opaque);
    BE::Object::DestroyImmediate(afterScale);
    EXPECT_TRUE(filters.GetEntries().empty());
    SetCameraImageFiltersLookup(nullptr);
    g_CameraObject = nullptr;
    g_CameraFilters = nullptr;
}

TEST_F(ScriptComponentTest, AudioFilterBypassFollowsTheEnabledState)
{
    StubAudio audio;
    ModuleInterfaces::SetAudio(&audio);
    AudioScript* script = go->AddComponent<AudioScript>();
    ASSERT_NE(nullptr, script);
    ::MonoBehaviour& native = *static_cast<::MonoBehaviour*>(script->m_CachedPtr);
    EXPECT_EQ(1, audio.created);
    EXPECT_EQ(audio.Dsp(), native.GetAudioFilterDSP());
    script->set_enabled(false);
    script->set_enabled(true);
    EXPECT_EQ((std::vector<bool>{false, true, false}), audio.bypasses);
    // Scripts without OnAudioFilterRead get no filter.
    EXPECT_EQ(nullptr, Native().GetOrCreateAudioFilterDSP());
    EXPECT_EQ(1, audio.created);
    BE::Object::DestroyImmediate(script);
    EXPECT_EQ(1, audio.destroyed);
    ModuleInterfaces::SetAudio(nullptr);
}
