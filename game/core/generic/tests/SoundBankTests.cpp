// The sound bank and its volume fader over real audio sources.
#include <gtest/gtest.h>

#include "game/core/generic/AudioFader.h"
#include "game/core/generic/SoundBank.h"
#include "game/core/generic/tests/SoundTestSupport.h"
#include "Runtime/Scripting/Scripting.h"
#include "scripting-api/Core/Transform.h"

namespace
{
using ScriptSource = BrumeEngine::AudioSource;
using ScriptObject = BrumeEngine::GameObject;
using game::AudioFader;
using game::SoundBankBase;

enum class TestKey : int32_t
{
    Tap = 1,
    Swing = 2,
};

class TestBank : public game::SoundBank<TestKey>
{
protected:
    const char* KeyName(int32_t key) const override
    {
        switch (TestKey(key))
        {
        case TestKey::Tap: return "Tap";
        case TestKey::Swing: return "Swing";
        }
        return nullptr;
    }
};

class SoundBankTest : public GameSoundFixture
{
protected:
    void SetUp() override
    {
        GameSoundFixture::SetUp();
        root = ScriptObject::Create(sys::String::NewUTF8("bank root"));
        bank.Init(root.Get());
        clip = MakeClip();
    }
    void TearDown() override
    {
        bank.Release();
        BrumeEngine::Object::DestroyImmediate(root.Get());
        root = nullptr;
        GameSoundFixture::TearDown();
    }
    ScriptSource* SourceOf(TestKey key) { return bank.Find(key)->Source.Get(); }
    // `seconds` of frames of 0.1 s.
    void Run(float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f)
            bank.get_Fader()->Step(0.1f);
    }

    sys::Ref<ScriptObject> root;
    TestBank bank;
    BrumeEngine::AudioClip* clip = nullptr;
};

class AudioFaderTest : public GameSoundFixture
{
protected:
    void SetUp() override
    {
        GameSoundFixture::SetUp();
        holder = ScriptObject::Create(sys::String::NewUTF8("fader"));
        fader = holder->AddComponent<AudioFader>();
        source = holder->AddComponent<ScriptSource>();
        source->set_clip(MakeClip());
        source->Play();
    }
    void TearDown() override
    {
        source = nullptr;
        fader = nullptr;
        BrumeEngine::Object::DestroyImmediate(holder.Get());
        holder = nullptr;
        GameSoundFixture::TearDown();
    }
    sys::Ref<ScriptObject> holder;
    sys::Ref<AudioFader> fader;
    sys::Ref<ScriptSource> source;
};
} // namespace

TEST_F(AudioFaderTest, FadeOutStopsTheSourceOnlyWhenItPassesBelowZero)
{
    source->set_volume(1.0f);
    ASSERT_TRUE(fader->FadeOut(source.Get(), 0.0f, 0.5f));
    for (float expected : {0.75f, 0.5f, 0.25f, 0.0f})
    {
        fader->Step(0.5f);
        EXPECT_FLOAT_EQ(expected, source->get_volume());
        EXPECT_TRUE(source->get_isPlaying());
    }
    fader->Step(0.5f);
    EXPECT_FALSE(source->get_isPlaying());
    EXPECT_EQ(0.0f, source->get_volume());
    EXPECT_EQ(0u, fader->get_FadeCount());

    // A fade-out to 0.3 whose last step lands at 0.1 ends on 0.3, playing.
    source->Play();
    source->set_volume(0.5f);
    ASSERT_TRUE(fader->FadeOut(source.Get(), 0.3f, 0.4f));
    fader->Step(1.0f);
    EXPECT_FLOAT_EQ(0.3f, source->get_volume());
    EXPECT_TRUE(source->get_isPlaying());
    EXPECT_FALSE(fader->IsFading(source.Get()));
}

TEST_F(AudioFaderTest, RefusedRequests)
{
    source->set_volume(0.5f);
    // Already at the target, or the wrong direction.
    EXPECT_FALSE(fader->FadeIn(source.Get(), 0.5f, 1.0f));
    EXPECT_FALSE(fader->FadeIn(source.Get(), 0.2f, 1.0f));
    EXPECT_FALSE(fader->FadeOut(source.Get(), 0.8f, 1.0f));
    EXPECT_FLOAT_EQ(0.5f, source->get_volume());
    // A speed of 0 or less jumps to the target and makes no fade.
    for (float speed : {0.0f, -1.0f})
    {
        EXPECT_FALSE(fader->FadeTo(source.Get(), 0.9f, speed));
        EXPECT_FLOAT_EQ(0.9f, source->get_volume());
        EXPECT_EQ(0u, fader->get_FadeCount());
        source->set_volume(0.5f);
    }
    // A silent source: nothing changes.
    source->Stop();
    EXPECT_FALSE(fader->FadeTo(source.Get(), 0.9f, 0.0f));
    EXPECT_FLOAT_EQ(0.5f, source->get_volume());
    EXPECT_FALSE(AudioFader::CanFade(nullptr, 1.0f, 1.0f));
}

TEST_F(AudioFaderTest, ANewFadeReplacesTheRunningOneAndFadeToEndsOnTarget)
{
    source->set_volume(0.6f);
    ASSERT_TRUE(fader->FadeOut(source.Get(), 0.0f, 1.0f));
    ASSERT_TRUE(fader->FadeIn(source.Get(), 1.0f, 1.0f));
    EXPECT_EQ(1u, fader->get_FadeCount());
    fader->Step(0.1f);
    EXPECT_FLOAT_EQ(0.7f, source->get_volume());

    fader->Clear();
    source->set_volume(0.2f);
    ASSERT_TRUE(fader->FadeTo(source.Get(), 0.8f, 1.0f));
    for (int i = 0; i < 7; ++i)
        fader->Step(0.1f);
    EXPECT_FLOAT_EQ(0.8f, source->get_volume());
    EXPECT_EQ(0u, fader->get_FadeCount());
}

TEST_F(SoundBankTest, InitMakesOrReusesTheRootAndItsFader)
{
    AudioFader* fader = bank.get_Fader();
    ASSERT_NE(nullptr, fader);
    EXPECT_EQ(root.Get(), bank.get_Root());
    EXPECT_EQ(1.0f, bank.get_Volume());
    EXPECT_TRUE(bank.get_Enabled());
    // Again on the same root: the fader there is used, none is added.
    EXPECT_TRUE(bank.Init(root.Get()));
    EXPECT_EQ(fader, bank.get_Fader());
    EXPECT_EQ(fader, root->GetComponent<AudioFader>());

    TestBank own;
    EXPECT_TRUE(own.Init(nullptr));
    ASSERT_NE(nullptr, own.get_Root());
    EXPECT_NE(nullptr, own.get_Root()->GetComponent<AudioFader>());
    sys::Ref<ScriptObject> ownRoot = own.get_Root();
    own.Release();
    EXPECT_EQ(nullptr, own.get_Root());
    BrumeEngine::Object::DestroyImmediate(ownRoot.Get());
}

TEST_F(SoundBankTest, KeysGetNamedObjectsUnderTheRoot)
{
    bank.AddSound(TestKey::Tap, nullptr, false, 1.0f);
    bank.SoundBankBase::AddSound(1010, nullptr, false, 1.0f);
    ScriptObject* tap = bank.Find(TestKey::Tap)->GameObject.Get();
    EXPECT_EQ("Tap", ScriptingStringToCore(tap->get_name()));
    EXPECT_EQ("1010", ScriptingStringToCore(bank.SoundBankBase::Find(1010)->GameObject->get_name()));
    EXPECT_EQ(root->get_transform(), tap->get_transform()->get_parent());
    // A clip-less key never sounds until it gets a clip.
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    EXPECT_FALSE(bank.IsPlaying(TestKey::Tap));
    bank.SetClip(TestKey::Tap, clip);
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    EXPECT_TRUE(bank.IsPlaying(TestKey::Tap));

    // Removed: the object stays, silent for the bank; adding again makes a
    // second object of the same name.
    bank.RemoveSound(TestKey::Tap);
    EXPECT_EQ(nullptr, bank.Find(TestKey::Tap));
    EXPECT_FALSE(bank.IsPlaying(TestKey::Tap));
    bank.AddSound(TestKey::Tap, clip, false, 1.0f);
    EXPECT_NE(tap, bank.Find(TestKey::Tap)->GameObject.Get());
    EXPECT_EQ(3, root->get_transform()->get_childCount());
}

TEST_F(SoundBankTest, PlayVolumesRestartAndFadeIn)
{
    bank.AddSound(TestKey::Tap, clip, false, 0.5f);
    bank.SetVolume(0.8f);
    bank.Play(TestKey::Tap, true, 0.5f, 0.0f);
    ScriptSource* tap = SourceOf(TestKey::Tap);
    EXPECT_EQ(0.0f, tap->get_volume());
    Run(0.3f);
    EXPECT_NEAR(0.24f, tap->get_volume(), 1e-5f);
    Run(0.3f);
    EXPECT_FLOAT_EQ(0.4f, tap->get_volume());
    EXPECT_EQ(0u, bank.get_Fader()->get_FadeCount());

    // Without restart a sounding key is left alone; with it, re-levelled.
    tap->set_volume(0.1f);
    bank.Play(TestKey::Tap, false, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.1f, tap->get_volume());
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.4f, tap->get_volume());

    // The given volume instead of the bank's.
    bank.SetVolume(0.2f);
    bank.PlayAtVolume(TestKey::Tap, true, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.5f, tap->get_volume());

    // A silent bank plays at 0: the fader refuses a fade to an equal volume.
    bank.SetVolume(0.0f);
    bank.Play(TestKey::Tap, true, 0.5f, 0.0f);
    EXPECT_TRUE(tap->get_isPlaying());
    EXPECT_EQ(0.0f, tap->get_volume());
    EXPECT_EQ(0u, bank.get_Fader()->get_FadeCount());
}

TEST_F(SoundBankTest, SetVolumeRelevelsOnlyPlayingSounds)
{
    bank.AddSound(TestKey::Tap, clip, false, 0.5f);
    bank.AddSound(TestKey::Swing, clip, false, 1.0f);
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    ScriptSource* tap = SourceOf(TestKey::Tap);
    ScriptSource* swing = SourceOf(TestKey::Swing);
    swing->set_volume(0.3f);
    tap->set_volume(0.9f);
    // The current value re-applies nothing.
    bank.SetVolume(1.0f);
    EXPECT_FLOAT_EQ(0.9f, tap->get_volume());
    bank.SetVolume(0.6f);
    EXPECT_FLOAT_EQ(0.3f, tap->get_volume());
    EXPECT_FLOAT_EQ(0.3f, swing->get_volume());
}

TEST_F(SoundBankTest, StopsAndFades)
{
    bank.AddSound(TestKey::Tap, clip, false, 0.4f);
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    bank.Stop(TestKey::Tap, 0.0f);
    EXPECT_FALSE(bank.IsPlaying(TestKey::Tap));

    // 0.4 at 0.5 a second: silent after about 0.8 s.
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    bank.Stop(TestKey::Tap, 0.5f);
    Run(0.7f);
    EXPECT_TRUE(bank.IsPlaying(TestKey::Tap));
    Run(0.2f);
    EXPECT_FALSE(bank.IsPlaying(TestKey::Tap));

    // Mid-fade, StopAllNow leaves the sound stopped and no fade behind.
    bank.Play(TestKey::Tap, true, 1.0f, 0.0f);
    Run(0.2f);
    bank.StopAllNow();
    EXPECT_FALSE(bank.IsPlaying(TestKey::Tap));
    EXPECT_EQ(0u, bank.get_Fader()->get_FadeCount());

    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    bank.PauseAll();
    EXPECT_FALSE(bank.IsPlaying(TestKey::Tap));
    bank.ResumeAll();
    EXPECT_TRUE(bank.IsPlaying(TestKey::Tap));
    bank.SetEnabled(false);
    EXPECT_FALSE(SourceOf(TestKey::Tap)->get_isPlaying());
    bank.Play(TestKey::Tap, true, 0.0f, 0.0f);
    EXPECT_FALSE(SourceOf(TestKey::Tap)->get_isPlaying());
}

TEST_F(SoundBankTest, ConstructedAndReleasedBanksDoNothing)
{
    bank.AddSound(TestKey::Tap, clip, false, 1.0f);
    sys::Ref<ScriptSource> tap = SourceOf(TestKey::Tap);
    bank.Release();
    TestBank fresh;
    for (SoundBankBase* idle : {static_cast<SoundBankBase*>(&bank), static_cast<SoundBankBase*>(&fresh)})
    {
        idle->AddSound(1, clip, false, 1.0f);
        idle->Play(1, true, 0.0f, 0.0f);
        EXPECT_FALSE(idle->IsPlaying(1));
        EXPECT_EQ(0u, idle->get_Count());
        idle->SetVolume(0.5f);
        EXPECT_EQ(0.5f, idle->get_Volume());
    }
    EXPECT_FALSE(tap->get_isPlaying());
}
