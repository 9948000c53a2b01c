#include <gtest/gtest.h>

#include <map>

#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/IMGUI/GUILabel.h"
#include "Modules/IMGUI/RectOffsetBindings.h"
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "game/core/base/AppEnvironment.h"
#include "game/core/base/FrameStatsOverlay.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/GameSettings.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/tests/TemporaryFolder.h"
#include "platform/scripting-runtime/Delegate.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Application.h"
#include "scripting-api/Core/DeviceSettings.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"
#include "scripting-api/UI/Canvas.h"

namespace
{
// The standard store is made on first use: point it at a fresh folder
// (removed at exit) before anything in this process can touch it.
const TemporaryFolder g_StoreFolder;
const bool kIsolatedStore = [] {
    if (!g_StoreFolder.Path().empty())
        setenv("XDG_DATA_HOME", g_StoreFolder.Path().c_str(), 1);
    return true;
}();

using game::GameSettings;

// Counts the canvases' forced updates.
class CanvasListener : public sys::Object
{
    BRUME_SCRIPT_CLASS(CanvasListener, sys::Object)
public:
    static inline int calls = 0;
    static void WillRender() { ++calls; }
};

class GameSettingsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        GetScreenManager().SetSize(1920, 1080);
        GameSettings::ResetBlock();
        game::GameLogBuffer::get_Instance()->Clear();
    }
    static int32_t Stored(int32_t key, int32_t fallback = -99)
    {
        NSUserDefaults::Value value;
        NSUserDefaults& defaults = NSUserDefaults::StandardUserDefaults();
        return defaults.ObjectForKey(GameSettings::KeyName(key), value) ? static_cast<int32_t>(value.integer)
                                                                         : fallback;
    }
};
} // namespace

TEST_F(GameSettingsTest, InitStoresEveryDefaultAndReadsBackAfterARestart)
{
    BrumeEngine::Canvas::willRenderCanvases =
        sys::Delegate::Create(nullptr, CanvasListener::StaticClass()->FindMethod("WillRender", 0)).Get();
    GameSettings::Init();
    BrumeEngine::Canvas::willRenderCanvases = nullptr;
    EXPECT_EQ(CanvasListener::calls, 1); // every canvas brought up to date once
    EXPECT_TRUE(GameSettings::GetFlag(3));
    EXPECT_TRUE(GameSettings::GetFlag(61));
    EXPECT_TRUE(game::FrameStatsOverlay::IsVisible());
    EXPECT_EQ(GameSettings::GetValue(52), 2);
    EXPECT_EQ(GameSettings::GetValue(31), 60);
    EXPECT_EQ(GameSettings::GetValue(23), 30);
    EXPECT_EQ(GameSettings::GetValue(43), 1920);
    EXPECT_EQ(GameSettings::GetValue(44), 1080);
    EXPECT_FLOAT_EQ(GameSettings::GetFloat(12), 1.0f);
    EXPECT_FALSE(GameSettings::GetFlag(53));
    EXPECT_EQ(GetGraphicsCaps().activeTier, 2);
    EXPECT_EQ(GetScreenManager().GetSleepTimeout(), -1);
    EXPECT_EQ(GetScreenManager().GetRequestedWidth(), 1920);
    EXPECT_FLOAT_EQ(GameSettings::MasterVolumeFactor(), 0.01f);

    // Saved once the outermost reload returned: the file has every cached key.
    NSUserDefaults reread(NSUserDefaults::StandardUserDefaults().FilePath());
    for (int32_t key = 0; key < game::kSettingCount; ++key)
    {
        const game::SettingKind kind = GameSettings::KindOf(key);
        NSUserDefaults::Value value;
        const bool stored = reread.ObjectForKey(GameSettings::KeyName(key), value);
        const bool expected = kind != game::SettingKind::kUnused && kind != game::SettingKind::kText && key != 71;
        EXPECT_EQ(stored, expected) << key;
    }

    // A restart: the block starts from zeroes and reloads the stored values.
    GameSettings::SetInt(7, 2);
    GameSettings::ResetBlock();
    EXPECT_FALSE(GameSettings::GetFlag(3));
    GameSettings::Reload();
    EXPECT_TRUE(GameSettings::GetFlag(3));
    EXPECT_TRUE(GameSettings::IsSpeedMode2());
    EXPECT_EQ(GameSettings::GetValue(44), 1080);
}

BRUME_SCRIPT_CLASS_IMPL(CanvasListener, "Tests.dll", "", [](sys::ClassBuilder<CanvasListener>& c) {
    c.Method("WillRender", &CanvasListener::WillRender);
})

TEST_F(GameSettingsTest, GettersLogKeysTheyDoNotServe)
{
    GameSettings::Init();
    EXPECT_EQ(GameSettings::GetValue(3), -1);
    EXPECT_FALSE(GameSettings::GetFlag(12));
    EXPECT_FALSE(GameSettings::GetFlag(71));
    EXPECT_FLOAT_EQ(GameSettings::GetFloat(7), -1.0f);
    EXPECT_EQ(GameSettings::GetChoice(26), 0);
    EXPECT_EQ(GameSettings::GetValue(41), -1);
    EXPECT_EQ(GameSettings::GetChoice(22), 2);
    auto* records = game::GameLogBuffer::get_Instance()->get_Records();
    ASSERT_EQ(records->Count(), 6);
    for (int32_t i = 0; i < records->Count(); ++i)
        EXPECT_EQ((*records)[i].level, game::kGameLogError);
    EXPECT_NE(std::string((*records)[0].text.c_str()).find("MatchOption3"), std::string::npos);

    // Key 71 is only stored.
    GameSettings::SetFlag(71, true);
    EXPECT_EQ(Stored(71), 1);
    bool flag = false;
    EXPECT_TRUE(GameSettings::TryGetFlag(71, flag));
    EXPECT_TRUE(flag);
    core::string text;
    bool isNull = false;
    EXPECT_FALSE(GameSettings::TryGetString(66, text, isNull));
    GameSettings::SetString(66, "name");
    EXPECT_TRUE(GameSettings::TryGetString(66, text, isNull));
    EXPECT_EQ(std::string(text.c_str()), "name");
}

TEST_F(GameSettingsTest, ChannelsNeedTheirSwitchAndTheMasterSwitch)
{
    GameSettings::Init();
    struct Case
    {
        int32_t key;
        bool keyOn, masterOn, expected;
    };
    const Case cases[] = {
        {17, true, true, true},   {17, true, false, false}, {17, false, true, false},
        {20, true, true, true},   {21, true, true, false},  {16, true, true, false},
    };
    for (const Case& c : cases)
    {
        GameSettings::SetFlag(c.key, c.keyOn);
        GameSettings::SetFlag(21, c.masterOn);
        EXPECT_EQ(GameSettings::IsChannelOn(c.key), c.expected) << c.key << c.keyOn << c.masterOn;
    }
}

TEST_F(GameSettingsTest, ReducedResolutionByScreenHeight)
{
    struct Case
    {
        int32_t width, height;
        int32_t resolvedWidth, resolvedHeight;
        float scale; // key 70 after Init; 1.0 when not written
    };
    const Case cases[] = {
        {1920, 1080, 1280, 720, 0.6666667f},
        {1280, 720, 1280, 720, 1.0f},
        // No display: the native size stays, nothing divides by zero.
        {0, 0, 0, 0, 1.0f},
    };
    for (const Case& c : cases)
    {
        GameSettings::ResetBlock();
        GameSettings::Init();
        GameSettings::SetFloat(70, 1.0f);
        GameSettings::SetFlag(53, true);
        GetScreenManager().SetSize(c.width, c.height);
        GetScreenManager().SetResolution(-1, -1);
        GameSettings::Init();
        EXPECT_EQ(GetScreenManager().GetRequestedWidth(), c.resolvedWidth) << c.height;
        EXPECT_EQ(GetScreenManager().GetRequestedHeight(), c.resolvedHeight) << c.height;
        EXPECT_FLOAT_EQ(GameSettings::GetFloat(70), c.scale) << c.height;
        GameSettings::SetFlag(53, false);
    }
}

TEST_F(GameSettingsTest, StoringTheQualityChoiceKeepsTheLevelAndVibrationFollowsKey11)
{
    GameSettings::Init();
    GameSettings::SetInt(22, 0);
    EXPECT_EQ(GameSettings::GetChoice(22), 0);
    EXPECT_EQ(GameSettings::GetValue(51), 2);

    const int before = VibrationCount();
    GameSettings::Vibrate();
    GameSettings::SetFlag(11, false);
    GameSettings::Vibrate();
    EXPECT_EQ(VibrationCount(), before + 1);
}

TEST_F(GameSettingsTest, PrefixRecords)
{
    EXPECT_EQ(GameSettings::LoadPrefixRecordInt("Never"), 0);
    game::Vector3Out vector{9.0f, 9.0f, 9.0f};
    float a = 9.0f, b = 9.0f, c = 9.0f;
    EXPECT_FALSE(GameSettings::LoadPrefixRecord("Never", vector, a, b, c));
    EXPECT_FLOAT_EQ(vector.x, 9.0f);
    EXPECT_FLOAT_EQ(a, 9.0f);

    const float floats[6] = {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f};
    GameSettings::SavePrefixRecord("Camera", 7, floats);
    EXPECT_EQ(GameSettings::LoadPrefixRecordInt("Camera"), 7);
    ASSERT_TRUE(GameSettings::LoadPrefixRecord("Camera", vector, a, b, c));
    EXPECT_FLOAT_EQ(vector.x, 1.0f);
    EXPECT_FLOAT_EQ(vector.z, 3.0f);
    EXPECT_FLOAT_EQ(a, 4.0f);
    EXPECT_FLOAT_EQ(c, 6.0f);
    // Saved at once: the file already holds it.
    NSUserDefaults reread(NSUserDefaults::StandardUserDefaults().FilePath());
    NSUserDefaults::Value value;
    EXPECT_TRUE(reread.ObjectForKey("Camera_c", value));
}

namespace
{
std::vector<std::string> g_Labels;
// The overlay's style: upper right, bold, white, a fortieth of the height.
void CollectLabel(float, float, float, float, const char* text, const ::GUIStyle& style)
{
    EXPECT_EQ(style.alignment, 2);
    EXPECT_EQ(style.fontStyle, 1);
    EXPECT_EQ(style.fontSize, 1080 / 40);
    for (float channel : style.normal.textColor)
        EXPECT_EQ(channel, 1.0f);
    g_Labels.push_back(text);
}

class FrameStatsOverlayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        RegisterIMGUIBindings();
        GetScreenManager().SetSize(1920, 1080);
        g_Labels.clear();
        SetGUILabelObserver(&CollectLabel);
        game::FrameStatsOverlay::Show(false);
        holder = BrumeEngine::GameObject::Create(sys::String::NewUTF8("overlay"));
        overlay = holder->AddComponent<game::FrameStatsOverlay>();
        overlay->Awake();
        overlay->set_LastFlushTime(0.0f);
    }
    void TearDown() override
    {
        SetGUILabelObserver(nullptr);
        game::FrameStatsOverlay::SetConnectionConfig(nullptr, nullptr);
        game::FrameStatsOverlay::ResetShared();
        overlay = nullptr;
        BrumeEngine::Object::DestroyImmediate(holder.Get());
        holder = nullptr;
    }
    sys::Ref<BrumeEngine::GameObject> holder;
    sys::Ref<game::FrameStatsOverlay> overlay;
};
} // namespace

TEST_F(FrameStatsOverlayTest, WindowsAtThirtyFramesAndALongFrame)
{
    float now = 0.0f;
    const float frame = 1.0f / 30.0f;
    game::FrameStatsOverlay::AddSample("physics", 0.3f);
    for (int i = 0; i < 40 && overlay->get_FramesInWindow() == 0; ++i)
    {
        now += frame;
        overlay->Step(frame, now, false);
    }
    EXPECT_GE(overlay->get_FramesInWindow(), 30);
    EXPECT_LE(overlay->get_FramesInWindow(), 31);
    EXPECT_NEAR(overlay->get_AverageFrameMs(), 33.33f, 0.05f);
    EXPECT_NEAR(overlay->get_Averages().at("physics"), 300.0f / overlay->get_FramesInWindow(), 0.01f);

    // A frame over a second right after a window closes a window alone.
    now += 1.5f;
    overlay->Step(1.5f, now, false);
    EXPECT_EQ(overlay->get_FramesInWindow(), 1);
    EXPECT_NEAR(overlay->get_AverageFrameMs(), 1500.0f, 0.01f);
}

// Update reads L through the scripting Input: a press toggles, a held key
// does not toggle again.
TEST_F(FrameStatsOverlayTest, UpdateReadsTheLKeyPressOfTheFrame)
{
    if (!GameManagerTable::Has(kInputManagerSlot))
        GameManagerTable::Set(kInputManagerSlot, NewTestObject<InputManager>());
    InputManager& input = GetInputManager();
    overlay->Update();
    EXPECT_FALSE(game::FrameStatsOverlay::IsVisible());
    input.SetKeyState(108, true);
    EXPECT_TRUE(BrumeEngine::Input::GetKeyDown(108));
    overlay->Update();
    EXPECT_TRUE(game::FrameStatsOverlay::IsVisible());
    input.ClearFrameState();
    overlay->Update();
    EXPECT_TRUE(game::FrameStatsOverlay::IsVisible());
    input.SetKeyState(108, false);
}

TEST_F(FrameStatsOverlayTest, LTogglesAndTheConfigurationLineIsOptional)
{
    overlay->OnGUI();
    EXPECT_TRUE(g_Labels.empty());
    overlay->Step(0.01f, 0.01f, true);
    overlay->OnGUI();
    ASSERT_EQ(g_Labels.size(), 2u);
    EXPECT_EQ(g_Labels[1], "1920 x 1080");

    game::FrameStatsOverlay::SetConnectionConfig("staging", "10.0.0.1");
    g_Labels.clear();
    overlay->OnGUI();
    ASSERT_EQ(g_Labels.size(), 3u);
    EXPECT_EQ(g_Labels[2], "staging: 10.0.0.1");
    // The server configuration read at start-up sets it.
    game::AppEnvironment::ParseServerConfig(R"({"server":"live","servers":[{"name":"live","host":"10.1.2.3","port":"1"}]})");
    g_Labels.clear();
    overlay->OnGUI();
    ASSERT_EQ(g_Labels.size(), 3u);
    EXPECT_EQ(g_Labels[2], "live: 10.1.2.3");

    // Twice hides it again; measuring goes on.
    overlay->Step(0.01f, 0.02f, true);
    g_Labels.clear();
    overlay->OnGUI();
    EXPECT_TRUE(g_Labels.empty());
    overlay->Step(0.01f, 1.5f, false);
    EXPECT_EQ(overlay->get_FramesInWindow(), 3);
}

TEST_F(GameSettingsTest, NamedBlockAccessorsCoverEachCachedKeyOnce)
{
    std::map<int32_t, game::SettingKind> named;
    auto add = [&](int32_t key, game::SettingKind kind) { EXPECT_TRUE(named.emplace(key, kind).second) << key; };
#define NAMED_INT(name, key) add(key, game::SettingKind::kInt);
#define NAMED_FLAG(name, key) add(key, game::SettingKind::kFlag);
#define NAMED_FLOAT(name, key) add(key, game::SettingKind::kFloat);
    GAME_SETTING_INT_FIELDS(NAMED_INT)
    GAME_SETTING_FLAG_FIELDS(NAMED_FLAG)
    GAME_SETTING_FLOAT_FIELDS(NAMED_FLOAT)
#undef NAMED_INT
#undef NAMED_FLAG
#undef NAMED_FLOAT
    // Every cached key but those with a setter only (48-51) or none (22);
    // 71 has no field.
    for (int32_t key = 0; key < game::kSettingCount; ++key)
    {
        const game::SettingKind kind = GameSettings::KindOf(key);
        const bool cached = kind == game::SettingKind::kInt || kind == game::SettingKind::kFlag ||
                            kind == game::SettingKind::kFloat;
        const bool apart = key == 22 || key == 71 || (key >= 48 && key <= 51);
        if (cached && !apart)
        {
            ASSERT_EQ(1u, named.count(key)) << key;
            EXPECT_EQ(kind, named[key]) << key;
        }
        else
            EXPECT_EQ(0u, named.count(key)) << key;
    }

    // They read and write the block only.
    GameSettings::Init();
    int32_t stored = 0;
    ASSERT_TRUE(GameSettings::TryGetInt(game::kSettingFrameRate, stored));
    GameSettings::set_FrameRate(stored + 15);
    EXPECT_EQ(stored + 15, GameSettings::GetValue(game::kSettingFrameRate));
    int32_t after = 0;
    GameSettings::TryGetInt(game::kSettingFrameRate, after);
    EXPECT_EQ(stored, after);
    GameSettings::set_EffectVolume(0.25f);
    EXPECT_FLOAT_EQ(0.25f, GameSettings::get_SeVolume());
    GameSettings::set_Option48(true);
    EXPECT_TRUE(GameSettings::GetBlockFlag(game::kSettingOption48));
}
