// The scripting audio calls over a started audio manager on the manual null
// output: each call reaches the native source or clip with its conversions.
#include <gtest/gtest.h>

#include <limits>

#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/Core/tests/TestSupport.h"

namespace
{
class ScriptAudioSourceTest : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        RegisterAudioBindings();
        AudioManagerFixture::SetUp();
        manager->SetDSPBufferSizeSetting(1000);
        Start();
        ASSERT_NE(nullptr, manager->GetFMODSystem());
        clip = NewClip(file.Add(RampWav(4000, 48000)), 48000, 4000 / 48000.0f);
        holder = BrumeEngine::GameObject::Create(sys::String::NewUTF8("Speaker"));
        source = holder->AddComponent<BrumeEngine::AudioSource>();
        ASSERT_NE(nullptr, source.Get());
        native = static_cast<::AudioSource*>(ScriptingObjectGetCachedPtr(source.Get()));
        ASSERT_NE(nullptr, native);
    }
    void TearDown() override
    {
        source = nullptr;
        BrumeEngine::Object::DestroyImmediate(holder.Get());
        holder = nullptr;
        AudioManagerFixture::TearDown();
    }
    BrumeEngine::AudioClip* ScriptClip() { return scriptapitests::Wrap<BrumeEngine::AudioClip>(clip); }

    TestResourceFile file{"script-audio-tests.resource"};
    AudioClip* clip = nullptr;
    sys::Ref<BrumeEngine::GameObject> holder;
    sys::Ref<BrumeEngine::AudioSource> source;
    ::AudioSource* native = nullptr;
};
} // namespace

TEST_F(ScriptAudioSourceTest, ClipFlagsAndVolumeReachTheSource)
{
    source->set_clip(ScriptClip());
    EXPECT_EQ(clip, native->GetAudioClip());
    EXPECT_EQ(ScriptClip(), source->get_clip());
    source->set_loop(true);
    EXPECT_TRUE(native->GetLoop());
    // Volumes are stored clamped.
    for (auto [given, stored] : {std::pair{3.0f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}})
    {
        source->set_volume(given);
        EXPECT_FLOAT_EQ(stored, source->get_volume()) << given;
    }
    // A destroyed clip clears the source's clip.
    BrumeEngine::AudioClip* wrapper = ScriptClip();
    DestroyClips();
    source->set_clip(wrapper);
    EXPECT_EQ(nullptr, native->GetAudioClip());
    EXPECT_EQ(nullptr, source->get_clip());
}

TEST_F(ScriptAudioSourceTest, PlayPauseAndStop)
{
    source->set_clip(ScriptClip());
    LogCapture log;
    source->Play();
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_EQ(0u, log.Count());
    source->Pause();
    EXPECT_FALSE(source->get_isPlaying());
    source->UnPause();
    EXPECT_TRUE(source->get_isPlaying());
    source->Stop();
    EXPECT_FALSE(source->get_isPlaying());
    // A negative delay plays at once.
    source->PlayDelayed(-1.0f);
    EXPECT_TRUE(source->get_isPlaying());
    source->Stop();
    // A delay in samples is deprecated, and still schedules the start.
    source->Play(44100);
    EXPECT_EQ(1u, log.Count("Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!"));
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_TRUE(ScriptClip()->UnloadAudioData());
}

TEST_F(ScriptAudioSourceTest, BadPitchesAreIgnoredWithAWarning)
{
    source->set_pitch(2.5f);
    LogCapture log;
    const float inf = std::numeric_limits<float>::infinity();
    source->set_pitch(inf);
    source->set_pitch(-inf);
    source->set_pitch(std::numeric_limits<float>::quiet_NaN());
    EXPECT_FLOAT_EQ(2.5f, source->get_pitch());
    EXPECT_EQ(2u, log.Count("Attempt to set pitch to infinite value from script ignored!"));
    EXPECT_EQ(1u, log.Count("Attempt to set pitch to NaN value from script ignored!"));
}

TEST_F(ScriptAudioSourceTest, DestroyedSourceRaisesNullReference)
{
    BrumeEngine::Object::DestroyImmediate(source.Get());
    EXPECT_EQ("NullReferenceException", scriptapitests::RaisedBy([&] { source->Play(); }).className);
    EXPECT_EQ("NullReferenceException", scriptapitests::RaisedBy([&] { source->get_isPlaying(); }).className);
    EXPECT_EQ("NullReferenceException", scriptapitests::RaisedBy([&] { source->set_volume(1.0f); }).className);
}

TEST_F(ScriptAudioSourceTest, PlayOnAwakeSwitchedOffBeforeTheFirstUpdateNeverStarts)
{
    // Added with no listener: play-on-awake waits for the first update.
    source->set_playOnAwake(false);
    source->set_clip(ScriptClip());
    native->Update();
    EXPECT_FALSE(source->get_isPlaying());
}
