#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
// Stored layouts holding a few fields, read through their type trees.
struct PartialLayout
{
    static const char* GetTypeString() { return "PlayerSettings"; }
    int version = 15;
    ColorRGBAf color{34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f};
    int32_t colorSpace = 7;
    int32_t density = 0;
    dynamic_array<int32_t> stackTraces;
    int32_t webWidth = 1234;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(color, "m_SplashScreenBackgroundColor");
        transfer.Transfer(webWidth, "defaultWebScreenWidth");
        transfer.Transfer(colorSpace, "m_ActiveColorSpace");
        transfer.Transfer(stackTraces, "m_StackTraceTypes");
        transfer.Transfer(density, "targetPixelDensity");
    }
};

class PlayerSettingsTest : public EngineTestSuite<testing::Test>
{
protected:
    void TearDown() override
    {
        GameManagerTable::Set(kPlayerSettingsSlot, nullptr);
        for (PlayerSettings* made : m_Made)
            Object::DestroyAndFree(made);
        ResetStackTraceLogTypes();
    }
    PlayerSettings* Make()
    {
        Object* made = Object::Produce(&PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0,
                                       kMemBaseObject, kCreateObjectDefault);
        made->ResetToDefaults();
        m_Made.push_back(static_cast<PlayerSettings*>(made));
        return m_Made.back();
    }
    // Reads the layout as a load does: read, consistency, after-load.
    PlayerSettings* Load(PartialLayout& layout)
    {
        dynamic_array<uint8_t> bytes = WriteStream(layout);
        TypeTree tree;
        MakeTypeTree(layout, "PlayerSettings", tree);
        PlayerSettings* settings = Make();
        EXPECT_TRUE(SafeRead(*settings, "PlayerSettings", tree, bytes));
        settings->CheckConsistency();
        settings->AfterLoad(kAfterLoadFromFile);
        return settings;
    }

private:
    std::vector<PlayerSettings*> m_Made;
};

TEST_F(PlayerSettingsTest, DefaultsAndStreamRoundTrip)
{
    PlayerSettings* settings = Make();
    EXPECT_EQ(4, settings->defaultScreenOrientation);
    EXPECT_STREQ("1.0", settings->bundleVersion.c_str());
    EXPECT_STREQ("public.app-category.games", settings->macAppStoreCategory.c_str());
    ASSERT_EQ(6u, settings->m_StackTraceTypes.size());
    ASSERT_EQ(1u, settings->m_ColorGamuts.size());
    EXPECT_FLOAT_EQ(0.13725491f, settings->GetSplashScreenSettings().m_SplashScreenBackgroundColor.r);
    EXPECT_EQ(1.0f, settings->GetSplashScreenSettings().GetLandscapeUvs().width);
    EXPECT_EQ(1, settings->vrSettings.daydream.maximumSupportedHeadTracking);

    settings->productName = "Brume";
    settings->runInBackground = true;
    settings->m_Splash.m_ShowBrumeSplashScreen = false;
    settings->m_Splash.m_SplashScreenLogos.push_back(SplashScreenLogo());
    settings->xboxOneXResolution = 9;
    settings->disableOldInputManagerSupport = true;
    dynamic_array<uint8_t> bytes = WriteStream(*settings);
    PlayerSettings* read = Make();
    ASSERT_TRUE(ReadStream(*read, bytes));
    EXPECT_STREQ("Brume", read->productName.c_str());
    EXPECT_TRUE(read->runInBackground);
    EXPECT_FALSE(read->GetSplashScreenSettings().GetShowSplashScreen());
    EXPECT_EQ(1u, read->m_Splash.m_SplashScreenLogos.size());
    EXPECT_EQ(9, read->xboxOneXResolution);
    EXPECT_TRUE(read->disableOldInputManagerSupport);

    // The type tree describes the same bytes.
    TypeTree tree;
    MakeTypeTree(*settings, "PlayerSettings", tree);
    PlayerSettings* safe = Make();
    ASSERT_TRUE(SafeRead(*safe, "PlayerSettings", tree, bytes));
    EXPECT_TRUE(safe->disableOldInputManagerSupport);
    EXPECT_EQ(9, safe->xboxOneXResolution);
}

TEST_F(PlayerSettingsTest, LoadCorrectsStoredValues)
{
    PartialLayout layout;
    layout.version = 12;
    for (int i = 0; i < 5; ++i)
        layout.stackTraces.push_back(0);
    PlayerSettings* settings = Load(layout);
    // Five stack-trace entries become six of 1, then apply.
    ASSERT_EQ(6u, settings->m_StackTraceTypes.size());
    for (int32_t type : settings->m_StackTraceTypes)
        EXPECT_EQ(1, type);
    EXPECT_EQ(StackTraceLogType::ScriptOnly, GetStackTraceLogType(LogType::Warning));
    EXPECT_EQ(1, settings->m_ActiveColorSpace);
    EXPECT_EQ(30, settings->targetPixelDensity);
    // The old default background of version 12 becomes today's.
    EXPECT_FLOAT_EQ(35.0f / 255.0f, settings->m_Splash.m_SplashScreenBackgroundColor.r);
    // Renamed field.
    EXPECT_EQ(1234, settings->defaultScreenWidthWeb);

    layout.version = 13;
    layout.density = 5000;
    layout.stackTraces.clear();
    for (int i = 0; i < 6; ++i)
        layout.stackTraces.push_back(i == 2 ? 0 : 2);
    settings = Load(layout);
    EXPECT_FLOAT_EQ(34.0f / 255.0f, settings->m_Splash.m_SplashScreenBackgroundColor.r);
    EXPECT_EQ(1000, settings->targetPixelDensity);
    EXPECT_EQ(StackTraceLogType::None, GetStackTraceLogType(LogType::Warning));
    EXPECT_EQ(StackTraceLogType::Full, GetStackTraceLogType(LogType::Error));
}

TEST_F(PlayerSettingsTest, AccessorsBeforeAndAfterLoad)
{
    EXPECT_EQ(nullptr, TryGetPlayerSettings());
    EXPECT_FALSE(GetRunInBackground());
    EXPECT_EQ(kUninitializedColorSpace, PlayerSettingsActiveColorSpace());

    PlayerSettings* settings = Make();
    settings->runInBackground = true;
    settings->m_ActiveColorSpace = kLinearColorSpace;
    settings->allowedAutorotateToLandscapeRight = false;
    GameManagerTable::Set(kPlayerSettingsSlot, settings);
    EXPECT_TRUE(GetRunInBackground());
    EXPECT_EQ(kLinearColorSpace, PlayerSettingsActiveColorSpace());
    EXPECT_TRUE(settings->IsOrientationAllowed(1));
    EXPECT_FALSE(settings->IsOrientationAllowed(2));
    LogCapture log;
    EXPECT_FALSE(settings->IsOrientationAllowed(4));
    EXPECT_EQ(1u, log.Count("orientation out of range"));
}

// The auto-rotation permissions (portrait, upside down, landscape right,
// landscape left) are the EnabledOrientation bits 0x1, 0x2, 0x8, 0x4; the
// default orientation 0-4 asks for portrait, upside down, landscape right,
// landscape left and auto-rotation.
TEST_F(PlayerSettingsTest, StartOrientationsFollowThePermissionsAndTheDefault)
{
    PlayerSettings* settings = Make();
    settings->allowedAutorotateToPortrait = false;
    settings->allowedAutorotateToLandscapeRight = false;
    ScreenManager screen;
    screen.SetOrientationEnabled(kAutorotateToPortrait, true);
    screen.InitOrientationsFromPlayerSettings(*settings);
    EXPECT_EQ(kAutorotateToPortraitUpsideDown | kAutorotateToLandscapeLeft, screen.GetAllowedOrientations());
    EXPECT_TRUE(screen.IsOrientationEnabled(kLandscapeLeft));
    EXPECT_FALSE(screen.IsOrientationEnabled(kLandscapeRight));
    EXPECT_FALSE(screen.IsOrientationEnabled(kAutoRotation));

    const int rows[][2] = {{0, kPortrait},      {1, kPortraitUpsideDown}, {2, kLandscapeRight},
                           {3, kLandscapeLeft}, {4, kAutoRotation},       {5, kScreenOrientationUnknown},
                           {-1, kScreenOrientationUnknown}};
    for (const auto& [value, requested] : rows)
    {
        ScreenManager fresh;
        fresh.ApplyDefaultOrientation(value);
        EXPECT_EQ(requested, fresh.GetRequestedOrientation()) << value;
    }
}
} // namespace
