// Scripts with OnAudioFilterRead: the custom filter's DSP in a source's
// chain, played as a source's sound, kept across a kit reset, and the
// reusable arrays handed to scripts.
#include <gtest/gtest.h>

#include <vector>

#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioFilter.h"
#include "Modules/Audio/Public/AudioModule.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/tests/ScriptComponentFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
// Scales every sample by Gain(), or fills with Fill() when it is not 0, or
// throws; records the lengths and channel counts it was given.
class FilterScript : public sctests::MonoBehaviourWrapper
{
    BRUME_SCRIPT_CLASS(FilterScript, sctests::MonoBehaviourWrapper)
public:
    static float& Gain()
    {
        static float gain = 0.5f;
        return gain;
    }
    static float& Fill()
    {
        static float fill = 0.0f;
        return fill;
    }
    static bool& Throws()
    {
        static bool throws = false;
        return throws;
    }
    static std::vector<std::pair<size_t, int>>& Calls()
    {
        static std::vector<std::pair<size_t, int>> calls;
        return calls;
    }
    void OnAudioFilterRead(sys::Object* data, int32_t channels)
    {
        sys::Array* array = static_cast<sys::Array*>(data);
        Calls().push_back({array->Length(), channels});
        float* samples = static_cast<float*>(array->Data());
        for (size_t i = 0; i < array->Length(); ++i)
            samples[i] = Fill() != 0.0f ? Fill() : samples[i] * Gain();
        if (Throws())
            sys::RaiseNew("System", "InvalidOperationException", "filter");
    }
};

// The scripting object of a script-fed clip: Read fills the array with a
// ramp that goes on from the last position it was told.
class PcmScript : public TestWrapper
{
    BRUME_SCRIPT_CLASS(PcmScript, TestWrapper)
public:
    static std::vector<size_t>& Reads()
    {
        static std::vector<size_t> reads;
        return reads;
    }
    static std::vector<int32_t>& Positions()
    {
        static std::vector<int32_t> positions;
        return positions;
    }
    static int32_t& Next()
    {
        static int32_t next = 0;
        return next;
    }
    static float Value(int32_t i) { return float(i % 1000) / 2000.0f; }
    void Read(sys::Object* data)
    {
        sys::Array* array = static_cast<sys::Array*>(data);
        Reads().push_back(array->Length());
        float* samples = static_cast<float*>(array->Data());
        for (size_t i = 0; i < array->Length(); ++i)
            samples[i] = Value(Next()++);
    }
    void SetPosition(int32_t position)
    {
        Positions().push_back(position);
        Next() = position;
    }
};

class AudioScriptFilterTest : public sctests::ScriptWorld
{
protected:
    static constexpr unsigned kBlock = 1024;

    void SetUp() override
    {
        ScriptWorld::SetUp();
        FilterScript::Gain() = 0.5f;
        FilterScript::Fill() = 0.0f;
        FilterScript::Throws() = false;
        FilterScript::Calls().clear();
        RegisterAudioModule();
        audiokit::SetAutodetectOutput(audiokit::kOutputNoSoundManual);
        audiokit::SetSoftwareDriver(audiokit::SoftwareDriver());
        manager = static_cast<AudioManager*>(Object::Produce(&AudioManager::s_TypeRecord, &AudioManager::s_TypeRecord, 0,
                                                             kMemBaseObject, kCreateObjectDefault));
        manager->ResetToDefaults();
        manager->SetDSPBufferSizeSetting(int(kBlock));
        GameManagerTable::Set(kAudioManagerSlot, manager);
        manager->AfterLoad(kAfterLoadDefault);
        ASSERT_NE(nullptr, manager->GetFMODSystem());
        clip = static_cast<AudioClip*>(
            Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetResource(file.Add(RampWav(8000, 48000)));
        clip->SetFormat(48000, 1, 16, 8000 / 48000.0f);
        clip->SetLoadType(kDecompressOnLoad);
        go = CreateGameObjectWithComponents("Speaker", "Transform", "AudioSource", nullptr);
        source = go->QueryComponent<AudioSource>();
        source->ResetToDefaults();
        source->StopPlayback();  // no play on awake
    }
    void TearDown() override
    {
        DestroyObjectImmediate(go);
        Object::DestroyAndFree(clip);
        Object::DestroyAndFree(manager);
        GameManagerTable::Set(kAudioManagerSlot, nullptr);
        audiokit::SetAutodetectOutput(audiokit::kOutputNoSound);
        ScriptWorld::TearDown();
    }
    MonoBehaviour* AddFilter(GameObject& target) { return AddScript(target, FilterScript::StaticClass()); }
    void AudioFrame()
    {
        manager->Update();
        GetSoundManager()->Update();
    }
    std::vector<float> RenderLeft(unsigned frames) { return RenderLeftChannel(*manager->GetFMODSystem(), frames); }

    TestResourceFile file{"script-filter-tests.resource"};
    AudioManager* manager = nullptr;
    AudioClip* clip = nullptr;
    GameObject* go = nullptr;
    AudioSource* source = nullptr;
};

TEST_F(AudioScriptFilterTest, ScriptFedClipsPlayWhatTheirReaderWrites)
{
    PcmScript::Reads().clear();
    PcmScript::Positions().clear();
    AudioClip* fed = static_cast<AudioClip*>(
        Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    sys::Ref<PcmScript> wrapper = sys::New<PcmScript>();
    wrapper->m_CachedPtr = fed;
    fed->SetManagedWrapper(wrapper.Get());
    sys::ScriptMethod* read = PcmScript::StaticClass()->FindMethod("Read", 1);
    sys::ScriptMethod* position = PcmScript::StaticClass()->FindMethod("SetPosition", 1);

    // A sample reads its whole length at once, in pieces the array holds.
    ASSERT_TRUE(fed->InitScriptFed(10000, 1, 48000, false, read, position));
    EXPECT_EQ((std::vector<size_t>{4096, 4096, 1808}), PcmScript::Reads());
    EXPECT_EQ((std::vector<int32_t>{0}), PcmScript::Positions());
    source->SetAudioClip(fed);
    source->Play();
    AudioFrame();
    std::vector<float> out = RenderLeft(2000);
    for (int i = 0; i < 2000; ++i)
        ASSERT_FLOAT_EQ(PcmScript::Value(int(kBlock) + i), out[size_t(i)]) << i;
    source->StopPlayback();

    // A stream reads as it plays and ends with its length.
    PcmScript::Reads().clear();
    ASSERT_TRUE(fed->InitScriptFed(3000, 1, 48000, true, read, position));
    EXPECT_TRUE(PcmScript::Reads().empty());
    source->Play();
    AudioFrame();
    out = RenderLeft(4000);
    for (int i = 0; i < 4000; ++i)
        ASSERT_FLOAT_EQ(int(kBlock) + i < 3000 ? PcmScript::Value(int(kBlock) + i) : 0.0f, out[size_t(i)]) << i;
    AudioFrame();
    EXPECT_FALSE(source->IsPlaying());

    // Eight channels of 2^30 frames are 2^35 bytes: the stream keeps its
    // length; a sample that size is refused rather than read.
    ASSERT_TRUE(fed->InitScriptFed(1 << 30, 8, 48000, true, read, position));
    unsigned frames = 0;
    fed->GetSoundHandle().GetInstance()->GetSound()->getLength(&frames, audiokit::kTimeUnitPcm);
    EXPECT_EQ(1u << 30, frames);
    {
        LogCapture log;
        EXPECT_FALSE(fed->InitScriptFed(1 << 30, 8, 48000, false, read, position));
        EXPECT_GE(log.Count(), 1u);
    }
    source->SetAudioClip(nullptr);
    Object::DestroyAndFree(fed);
}

TEST_F(AudioScriptFilterTest, ModuleMakesTheFilterOfAScriptWithTheCallback)
{
    ASSERT_NE(nullptr, ModuleInterfaces::GetAudio());
    MonoBehaviour* script = AddFilter(*go);
    ASSERT_NE(nullptr, script->GetAudioCustomFilter());
    audiokit::DSP* dsp = script->GetAudioFilterDSP();
    ASSERT_NE(nullptr, dsp);
    bool bypass = true;
    dsp->getBypass(&bypass);
    EXPECT_FALSE(bypass) << "an enabled script plays its filter";
    script->SetEnabled(false);
    dsp->getBypass(&bypass);
    EXPECT_TRUE(bypass);
    // Scripts without the callback get none.
    EXPECT_EQ(nullptr, AddScript(*go, sctests::Lifecycle::StaticClass())->GetAudioCustomFilter());
}

TEST_F(AudioScriptFilterTest, ScriptFilterShapesTheSourceRender)
{
    source->SetAudioClip(clip);
    MonoBehaviour* script = AddFilter(*go);
    source->Play();
    AudioFrame();
    FilterScript::Calls().clear();
    std::vector<float> out = RenderLeft(kBlock);
    for (unsigned i = 0; i < kBlock; ++i)
        ASSERT_FLOAT_EQ(RampSample(int(kBlock + i)) * 0.5f, out[i]) << i;
    // One block, stereo: the array shows frames x channels of its 8 x 1024.
    ASSERT_EQ(1u, FilterScript::Calls().size());
    EXPECT_EQ(std::make_pair(size_t(2 * kBlock), 2), FilterScript::Calls()[0]);

    // Disabled: bypassed, the clip passes unchanged.
    script->SetEnabled(false);
    out = RenderLeft(kBlock);
    for (unsigned i = 0; i < kBlock; ++i)
        ASSERT_FLOAT_EQ(RampSample(int(2 * kBlock + i)), out[i]) << i;

    // A script that throws hands nothing back: the block is silent.
    script->SetEnabled(true);
    FilterScript::Throws() = true;
    LogCapture log;
    out = RenderLeft(kBlock);
    for (unsigned i = 0; i < kBlock; ++i)
        ASSERT_EQ(0.0f, out[i]) << i;
    EXPECT_GE(log.Count(), 1u);
}

TEST_F(AudioScriptFilterTest, SourceWithoutClipPlaysTheScriptFilter)
{
    FilterScript::Fill() = 0.25f;
    MonoBehaviour* script = AddFilter(*go);
    source->Play();
    ASSERT_NE(nullptr, source->GetPlayingCustomFilter());
    EXPECT_EQ(source, source->GetPlayingCustomFilter()->GetPlayingSource());
    AudioFrame();
    EXPECT_TRUE(source->IsPlaying());
    bool heard = false;
    for (float sample : RenderLeft(kBlock))
        heard = heard || sample != 0.0f;
    EXPECT_TRUE(heard);

    // Destroying the script stops the source it plays in.
    DestroyObjectImmediate(script);
    EXPECT_EQ(nullptr, source->GetPlayingCustomFilter());
    EXPECT_FALSE(source->IsPlaying());

    // A built-in filter before any script filter cannot be the sound.
    GameObject* other = CreateGameObjectWithComponents("Other", "Transform", "AudioSource", "AudioLowPassFilter", nullptr);
    AddFilter(*other);
    LogCapture log;
    other->QueryComponent<AudioSource>()->Play();
    EXPECT_EQ(1u, log.Count("Only custom filters can be played. Please add a custom filter or an audioclip to the "
                            "audiosource (Other)."));
    EXPECT_TRUE(other->QueryComponent<AudioSource>()->GetChannel().IsNull());
    DestroyObjectImmediate(other);
}

TEST_F(AudioScriptFilterTest, KitResetKeepsEachFilterBypass)
{
    MonoBehaviour* on = AddFilter(*go);
    GameObject* second = MakeObject("Second");
    MonoBehaviour* off = AddFilter(*second);
    off->SetEnabled(false);
    manager->ReloadFMOD();
    ASSERT_NE(nullptr, on->GetAudioFilterDSP());
    ASSERT_NE(nullptr, off->GetAudioFilterDSP());
    bool onBypass = true, offBypass = false;
    on->GetAudioFilterDSP()->getBypass(&onBypass);
    off->GetAudioFilterDSP()->getBypass(&offBypass);
    EXPECT_FALSE(onBypass);
    EXPECT_TRUE(offBypass);
}

TEST_F(AudioScriptFilterTest, ScriptBuffersShowTheRequestedLengthWithinTheirStorage)
{
    AudioScriptBuffers& buffers = manager->GetScriptBuffers();
    EXPECT_EQ(4096u, buffers.GetPCMArrayLength());
    EXPECT_EQ(8u * kBlock, buffers.GetFilterArrayLength()) << "block x the 8 input channels";
    const struct
    {
        bool pcm;
        uint32_t asked;
        size_t shown;
    } kCases[] = {{true, 2000, 2000}, {true, 4096, 4096}, {true, 5000, 4096}, {false, 2048, 2048}, {false, 9000, 8192}};
    for (const auto& c : kCases)
    {
        ScriptingArrayPtr array = c.pcm ? buffers.GetPCMReadArray(c.asked) : buffers.GetFilterArray(c.asked);
        ASSERT_NE(nullptr, array);
        EXPECT_EQ(c.shown, ScriptingArrayLength(array)) << c.asked;
    }

    // With audio disabled a rebuild makes nothing.
    AudioScriptBuffers* disabled = nullptr;
    manager->SetDisableAudio(true);
    disabled = new AudioScriptBuffers();
    EXPECT_EQ(0u, disabled->GetFilterArrayLength());
    EXPECT_EQ(nullptr, disabled->GetPCMReadArray(10));
    delete disabled;
    manager->SetDisableAudio(false);
}
} // namespace

BRUME_SCRIPT_CLASS_IMPL(PcmScript, "Game.dll", "", [](sys::ClassBuilder<PcmScript>& c) {
    c.Method("Read", &PcmScript::Read);
    c.Method("SetPosition", &PcmScript::SetPosition);
})
BRUME_SCRIPT_CLASS_IMPL(FilterScript, "Game.dll", "", [](sys::ClassBuilder<FilterScript>& c) {
    c.Method("OnAudioFilterRead", &FilterScript::OnAudioFilterRead);
})
