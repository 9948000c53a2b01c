// Sound requests over real audio sources: the registries built from the
// sound rows, restart and fade rules, channel volumes from the settings and
// the music cycle.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "game/core/GameBootstrap.h"
#include "game/core/GameRoot.h"
#include "game/core/SoundPlayer.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/GameSettings.h"
#include "game/core/generic/AudioFader.h"
#include "game/core/generic/tests/SoundTestSupport.h"
#include "game/data/TableReader.h"
#include "platform/foundation/tests/TemporaryFolder.h"
#include "platform/scripting-runtime/InternalCall.h"
#include "scripting-api/Core/Transform.h"
#include "scripting-api/Core/tests/TestSupport.h"

namespace
{
using game::GameSettings;
using game::SoundPlayer;
using ScriptSource = BrumeEngine::AudioSource;
using ScriptObject = BrumeEngine::GameObject;

// The settings store writes its file: keep it in a folder of this process.
const TemporaryFolder g_StoreFolder;
const bool kIsolatedStore = [] {
    if (!g_StoreFolder.Path().empty())
        setenv("XDG_DATA_HOME", g_StoreFolder.Path().c_str(), 1);
    return true;
}();

std::map<std::string, sys::Object*> g_Clips; // resource path -> clip

sys::Object* ResourcesLoadStandIn(sys::String* path, sys::Object*)
{
    auto found = g_Clips.find(scriptapitests::Text(path));
    return found != g_Clips.end() ? found->second : nullptr;
}

const char kRows[] = "1,1,1,bgm1,100,1\n"
                     "2,1,2,bgm2,100,1\n"
                     "3,1,3,bgm3,80,1\n"
                     "4,2,102,tap,100,0\n"
                     "5,2,103,decide,50,0\n"
                     "6,2,104,cancel,0,0\n"
                     "7,2,105,missing,100,0\n";

class SoundPlayerTest : public GameSoundFixture
{
protected:
    void SetUp() override
    {
        GameSoundFixture::SetUp();
        // Each test runs in its own process, before any load binds the call.
        sys::RuntimeAddInternalCall("BrumeEngine.Resources::Load(System.String,System.Type)",
                                    reinterpret_cast<const void*>(&ResourcesLoadStandIn));
        game::GameLogBuffer::get_Instance()->Clear();
        GameSettings::Init();
        game::SoundVolumeTable::get_Instance()->Clear();
        game::SoundVolumeTable::get_Instance()->TryAdd(1, 100);
        game::SoundVolumeTable::get_Instance()->TryAdd(2, 100);
        for (const char* name : {"bgm1", "bgm2", "bgm3", "tap", "decide", "cancel"})
            g_Clips[std::string("Sounds/") + name] = MakeClip();
        root = ScriptObject::Create(sys::String::NewUTF8("sound root"));
    }
    void TearDown() override
    {
        sys::Ref<ScriptObject> music = Player()->get_Music().get_RegistryRoot();
        sys::Ref<ScriptObject> effects = Player()->get_Effects().get_RegistryRoot();
        SoundPlayer::Shutdown();
        for (ScriptObject* made : {music.Get(), effects.Get(), root.Get()})
            if (BrumeEngine::Object::IsAlive(made))
                BrumeEngine::Object::DestroyImmediate(made);
        root = nullptr;
        g_Clips.clear();
        game::SoundTableOverride::get_Instance()->Clear();
        GameSoundFixture::TearDown();
    }
    void Start(const char* rows = kRows)
    {
        game::TableReader reader;
        ASSERT_TRUE(reader.OpenBytes(rows, std::strlen(rows)));
        Player()->get_Table().ParseRows(reader);
        SoundPlayer::Initialize(root.Get());
    }
    static SoundPlayer* Player() { return SoundPlayer::get_Instance(); }
    static ScriptSource* Effect(int32_t id) { return Player()->get_Effects().SoundBankBase::Find(id)->Source.Get(); }
    static ScriptSource* Track(int32_t id) { return Player()->get_Music().SoundBankBase::Find(id)->Source.Get(); }
    static void Run(game::SoundBankBase& bank, float seconds)
    {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f)
            bank.get_Fader()->Step(0.1f);
    }

    sys::Ref<ScriptObject> root;
};
} // namespace

TEST_F(SoundPlayerTest, RegistriesHoldTheRowsWithClips)
{
    Start();
    game::SoundEffectRegistry& effects = Player()->get_Effects();
    EXPECT_EQ(3u, Player()->get_Music().get_Count());
    // 105's clip is not in the resources: left out.
    EXPECT_EQ(3u, effects.get_Count());
    EXPECT_EQ(nullptr, effects.SoundBankBase::Find(105));
    EXPECT_FLOAT_EQ(0.5f, effects.SoundBankBase::Find(103)->Volume);
    // Both roots live under the given root; the music starts on 1 or 2.
    EXPECT_EQ(root->get_transform(), effects.get_RegistryRoot()->get_transform()->get_parent());
    const int32_t track = Player()->get_Music().get_CurrentTrack();
    EXPECT_TRUE(track == 1 || track == 2) << track;
    // Defaults: level 1, kind volume 100, master factor 0.01.
    EXPECT_FLOAT_EQ(1.0f, effects.get_Volume());

    // The master data's override row wins over the player's own.
    game::TableReader reader;
    const char row[] = "9,2,102,tap_override,100,0\n";
    ASSERT_TRUE(reader.OpenBytes(row, sizeof(row) - 1));
    game::SoundTableOverride::get_Instance()->get_Table().ParseRows(reader);
    EXPECT_EQ(std::string("tap_override"), SoundPlayer::GetSoundRow(2, 102)->clipName.c_str());
    EXPECT_EQ(std::string("decide"), SoundPlayer::GetSoundRow(2, 103)->clipName.c_str());
    EXPECT_EQ(nullptr, SoundPlayer::GetSoundRow(2, 150));
}

TEST_F(SoundPlayerTest, EffectsRestartFadeAndScale)
{
    Start();
    SoundPlayer::PlayEffect(103, true, 0.0f, 0.0f);
    ScriptSource* decide = Effect(103);
    EXPECT_TRUE(decide->get_isPlaying());
    EXPECT_FLOAT_EQ(0.5f, decide->get_volume());
    // Without restart a playing effect is left as it is; with it, started again.
    decide->set_volume(0.1f);
    SoundPlayer::PlayEffect(103, false, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.1f, decide->get_volume());
    SoundPlayer::PlayEffect(103, true, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(0.5f, decide->get_volume());

    // A 0.5 s fade-in starts silent and reaches the target.
    SoundPlayer::PlayEffect(102, true, 0.5f, 0.0f);
    ScriptSource* tap = Effect(102);
    EXPECT_EQ(0.0f, tap->get_volume());
    Run(Player()->get_Effects(), 0.3f);
    EXPECT_NEAR(0.6f, tap->get_volume(), 1e-5f);
    Run(Player()->get_Effects(), 0.3f);
    EXPECT_FLOAT_EQ(1.0f, tap->get_volume());

    SoundPlayer::SetEffectVolume(0.8f);
    SoundPlayer::PlayEffectScaled(103, true, 0.0f, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(0.2f, decide->get_volume());
    // A row of volume 0 is silent but plays.
    SoundPlayer::PlayEffect(104, true, 0.0f, 0.0f);
    EXPECT_TRUE(Effect(104)->get_isPlaying());
    EXPECT_EQ(0.0f, Effect(104)->get_volume());
    // Unregistered ids are silent no-ops.
    SoundPlayer::PlayEffect(105, true, 0.0f, 0.0f);
    SoundPlayer::PlayEffect(999, true, 0.0f, 0.0f);
}

TEST_F(SoundPlayerTest, ChannelVolumesFollowTheSettings)
{
    Start();
    struct Case
    {
        bool on;
        float level;
        float master;
        float expected;
    };
    for (const Case& c : {Case{true, 0.5f, 1.0f, 0.5f}, Case{true, 1.0f, 0.5f, 0.5f}, Case{false, 1.0f, 1.0f, 0.0f}})
    {
        GameSettings::SetFlag(game::kSettingEffectOn, c.on);
        GameSettings::SetFloat(game::kSettingEffectVolume, c.level);
        GameSettings::SetFloat(game::kSettingMasterVolume, c.master);
        SoundPlayer::ApplyVolumes();
        EXPECT_FLOAT_EQ(c.expected, Player()->get_Effects().get_Volume()) << c.on << " " << c.level;
        EXPECT_FLOAT_EQ(c.master, Player()->get_Music().get_Volume());
    }
    // The effect channel off: effects play silently.
    SoundPlayer::PlayEffect(102, true, 0.0f, 0.0f);
    EXPECT_TRUE(Effect(102)->get_isPlaying());
    EXPECT_EQ(0.0f, Effect(102)->get_volume());
}

TEST_F(SoundPlayerTest, EnsureMenuMusicMovesOffTrackThree)
{
    Start();
    game::BgmRegistry& music = Player()->get_Music();
    music.set_CurrentTrack(3);
    SoundPlayer::PlayMusic(3, true, 0.0f, 0.0f);
    SoundPlayer::EnsureMenuMusic();
    EXPECT_EQ(1, music.get_CurrentTrack());
    EXPECT_TRUE(Track(1)->get_isPlaying());
    EXPECT_EQ(0.0f, Track(1)->get_volume());
    Run(music, 1.0f);
    EXPECT_FLOAT_EQ(1.0f, Track(1)->get_volume());
    // Track 3 (0.8) fades out at 0.5 a second.
    Run(music, 1.0f);
    EXPECT_FALSE(Track(3)->get_isPlaying());
    // Track 1 plays: nothing changes.
    SoundPlayer::EnsureMenuMusic();
    EXPECT_EQ(1, music.get_CurrentTrack());
    EXPECT_TRUE(Track(1)->get_isPlaying());
}

TEST_F(SoundPlayerTest, PlayNextWithOnlyTrackTwo)
{
    Start("2,1,2,bgm2,100,1\n");
    game::BgmRegistry& music = Player()->get_Music();
    ASSERT_EQ(1u, music.get_Count());
    music.set_CurrentTrack(2);
    SoundPlayer::PlayMusic(2, true, 0.0f, 0.0f);
    Track(2)->set_volume(0.7f);
    // Tries 3, 1, then 2: ends on 2, neither stopped nor restarted.
    music.PlayNext();
    EXPECT_EQ(2, music.get_CurrentTrack());
    EXPECT_TRUE(Track(2)->get_isPlaying());
    EXPECT_FLOAT_EQ(0.7f, Track(2)->get_volume());
    EXPECT_EQ(0u, music.get_Fader()->get_FadeCount());
}

// The start brings the sounds up under the persistent root object; a
// destroyed root is made again.
TEST_F(SoundPlayerTest, StartBringsTheSoundsUpUnderThePersistentRoot)
{
    game::TableReader reader;
    ASSERT_TRUE(reader.OpenBytes(kRows, std::strlen(kRows)));
    Player()->get_Table().ParseRows(reader);
    ASSERT_TRUE(game::GameBootstrap::Initialize());

    game::GameRoot* first = game::GameBootstrap::GetRootComponent();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, game::GameBootstrap::GetRootComponent());
    ScriptObject* rootObject = first->get_gameObject();
    EXPECT_EQ("GameRoot", scriptapitests::Text(rootObject->get_name()));
    const GameObject* native = static_cast<const GameObject*>(rootObject->GetCachedPtr());
    EXPECT_EQ(&GetSceneManager().GetDontDestroyOnLoadScene(), native->QueryTransform()->GetScene());
    EXPECT_EQ(rootObject->get_transform(), Player()->get_Effects().get_RegistryRoot()->get_transform()->get_parent());
    EXPECT_EQ(rootObject->get_transform(), Player()->get_Music().get_RegistryRoot()->get_transform()->get_parent());
    EXPECT_EQ(3u, Player()->get_Effects().get_Count());
    SoundPlayer::PlayEffect(102, true, 0.0f, 0.0f);
    EXPECT_TRUE(Effect(102)->get_isPlaying());

    game::GameBootstrap::Shutdown();
    EXPECT_EQ(0u, Player()->get_Effects().get_Count());
    BrumeEngine::Object::DestroyImmediate(rootObject);
    game::GameRoot* second = game::GameBootstrap::GetRootComponent();
    ASSERT_TRUE(BrumeEngine::Object::IsAlive(second));
    EXPECT_NE(first, second);
    BrumeEngine::Object::DestroyImmediate(second->get_gameObject());
}
