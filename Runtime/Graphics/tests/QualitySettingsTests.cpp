#include <gtest/gtest.h>

#include <vector>

#include "PlatformDependent/iPhonePlayer/Preferences.h"
#include "Runtime/Graphics/LODRegistry.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
class CountingScreen : public ScreenManager
{
public:
    void ApplySurfaceSettings() override { ++surfaceApplied; }
    int surfaceApplied = 0;
};

// A version-4 file: six levels named otherwise, the mobile default level.
struct Version4Layout
{
    static const char* GetTypeString() { return "QualitySettings"; }
    dynamic_array<QualitySetting> levels;
    int32_t mobile = 3;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(4);
        transfer.Transfer(levels, "m_QualitySettings");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
    }
};

class QualitySettingsTest : public EngineTestSuite<testing::Test>
{
protected:
    void SetUp() override
    {
        SetScreenManager(&screen);
        PrefsDeleteKey(kGraphicsQualityPreference);
    }
    void TearDown() override
    {
        SetScreenManager(nullptr);
        SetWorldPlaying(true);
        DestroyLODRegistry();
        for (QualitySettings* made : m_Made)
            Object::DestroyAndFree(made);
        PrefsDeleteKey(kGraphicsQualityPreference);
    }
    QualitySettings* Make()
    {
        Object* made = Object::Produce(&QualitySettings::s_TypeRecord, &QualitySettings::s_TypeRecord, 0,
                                       kMemBaseObject, kCreateObjectDefault);
        made->ResetToDefaults();
        m_Made.push_back(static_cast<QualitySettings*>(made));
        return m_Made.back();
    }

    CountingScreen screen;

private:
    std::vector<QualitySettings*> m_Made;
};

TEST_F(QualitySettingsTest, DefaultLevels)
{
    QualitySettings* settings = Make();
    ASSERT_EQ(6, settings->GetQualityLevelCount());
    EXPECT_EQ(5, settings->GetCurrentIndex());
    const char* const names[] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    const float distances[] = {15, 20, 20, 40, 70, 150};
    const int budgets[] = {4, 16, 64, 256, 1024, 4096};
    for (int i = 0; i < 6; ++i)
    {
        const QualitySetting& level = settings->m_QualitySettings[i];
        EXPECT_STREQ(names[i], level.name.c_str());
        EXPECT_EQ(distances[i], level.shadowDistance);
        EXPECT_EQ(budgets[i], level.particleRaycastBudget);
        EXPECT_EQ(0.33333334f, level.shadowCascade2Split);
        EXPECT_EQ(Vector3f(0.06666667f, 0.2f, 0.46666667f), level.shadowCascade4Split);
    }
    EXPECT_EQ(2, settings->m_QualitySettings[kQualityUltra].antiAliasing);
    EXPECT_EQ(4, settings->m_QualitySettings[kQualityUltra].shadowCascades);

    // A stream round trip keeps every level.
    settings->m_QualitySettings[2].name = "Custom";
    settings->m_QualitySettings[2].vSyncCount = 3;
    dynamic_array<uint8_t> bytes = WriteStream(*settings);
    QualitySettings* read = Make();
    read->m_QualitySettings.clear();
    ASSERT_TRUE(ReadStream(*read, bytes));
    ASSERT_EQ(6, read->GetQualityLevelCount());
    EXPECT_STREQ("Custom", read->m_QualitySettings[2].name.c_str());
    EXPECT_EQ(3, read->m_QualitySettings[2].vSyncCount);
    EXPECT_EQ(2.0f, read->m_QualitySettings[5].lodBias);
}

TEST_F(QualitySettingsTest, SetQualityLevelClampsAndStoresThePreference)
{
    QualitySettings* settings = Make();
    settings->SetQualityLevel(99, false);
    EXPECT_EQ(5, settings->GetCurrentIndex());
    EXPECT_EQ(5, PrefsGetInt(kGraphicsQualityPreference, -1));
    settings->SetQualityLevel(-3, false);
    EXPECT_EQ(0, settings->GetCurrentIndex());
    EXPECT_EQ(0, PrefsGetInt(kGraphicsQualityPreference, -1));
    // Level 0's cached values went out.
    EXPECT_EQ(1, TextureSettings::GetGlobalMipLimit());
    EXPECT_EQ(0, TextureSettings::GetAnisotropicFilteringMode());

    // The preference, clamped, selects the level after a load.
    PrefsSetInt(kGraphicsQualityPreference, 42);
    settings->AfterLoad(kAfterLoadFromFile);
    EXPECT_EQ(5, settings->GetCurrentIndex());
    EXPECT_EQ(2, TextureSettings::GetAnisotropicFilteringMode());
}

TEST_F(QualitySettingsTest, OnlyExpensiveChangesRemakeTheSurface)
{
    QualitySettings* settings = Make();
    settings->SetQualityLevel(kQualityLow, false);
    // Anti-aliasing 0 -> 2 without the expensive changes: the screen stays.
    settings->SetQualityLevel(kQualityVeryHigh, false);
    EXPECT_EQ(0, screen.surfaceApplied);
    settings->SetQualityLevel(kQualityLow, true);
    EXPECT_EQ(1, screen.surfaceApplied);
    // Same anti-aliasing and vertical sync: nothing to remake.
    settings->SetQualityLevel(kQualityVeryLow, true);
    EXPECT_EQ(1, screen.surfaceApplied);
    // The completion of a scene load re-applies without a previous level.
    settings->ApplySettings(-1, true);
    EXPECT_EQ(1, screen.surfaceApplied);
}

TEST_F(QualitySettingsTest, StrippedLODLevelBindsOnlyWhileTheGameRuns)
{
    QualitySettings* settings = Make();
    settings->m_QualitySettings[5].maximumLODLevel = 1;
    settings->m_QualitySettings[5].lodBias = 1.25f;
    settings->m_QualitySettings[5].streamingMipmapsMemoryBudget = 2.0f;
    settings->m_QualitySettings[5].streamingMipmapsRenderersPerFrame = 7;
    settings->m_StrippedMaximumLODLevel = 3;
    // Without the registry the level-of-detail step is skipped.
    settings->ApplySettings(-1, false);
    CreateLODRegistry();
    settings->ApplySettings(-1, false);
    EXPECT_EQ(3, GetLODRegistryPtr()->maximumLODLevel);
    EXPECT_EQ(1.25f, GetLODRegistryPtr()->lodBias);
    SetWorldPlaying(false);
    settings->ApplySettings(-1, false);
    EXPECT_EQ(1, GetLODRegistryPtr()->maximumLODLevel);
    EXPECT_EQ(2u * 1024 * 1024, GetTextureStreamingManager().GetMemoryBudgetBytes());
    EXPECT_EQ(7, GetTextureStreamingManager().GetRenderersPerFrame());
}

TEST_F(QualitySettingsTest, CheckConsistency)
{
    QualitySettings* settings = Make();
    settings->m_QualitySettings.clear();
    settings->m_CurrentQuality = 4;
    settings->CheckConsistency();
    ASSERT_EQ(1, settings->GetQualityLevelCount());
    EXPECT_STREQ("High", settings->m_QualitySettings[0].name.c_str());
    EXPECT_EQ(0, settings->GetCurrentIndex());

    struct Row
    {
        int shadowCascades, antiAliasing, blendWeights;
        float lodBias;
        int expectedCascades, expectedAntiAliasing, expectedBlendWeights;
        float expectedLodBias;
    };
    static const Row kRows[] = {
        {3, 5, 3, 0.0f, 2, 4, 2, 0.01f},
        {0, 1, 0, -2.0f, 1, 0, 1, 0.01f},
        {9, 3, 7, 0.5f, 4, 2, 4, 0.5f},
        {2, 64, 2, 0.011f, 2, 8, 2, 0.011f},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.antiAliasing);
        QualitySetting& level = settings->m_QualitySettings[0];
        level.shadowCascades = row.shadowCascades;
        level.antiAliasing = row.antiAliasing;
        level.blendWeights = row.blendWeights;
        level.lodBias = row.lodBias;
        settings->CheckConsistency();
        EXPECT_EQ(row.expectedCascades, level.shadowCascades);
        EXPECT_EQ(row.expectedAntiAliasing, level.antiAliasing);
        EXPECT_EQ(row.expectedBlendWeights, level.blendWeights);
        EXPECT_EQ(row.expectedLodBias, level.lodBias);
    }
}

TEST_F(QualitySettingsTest, OldDataGetsTheStandardNamesAndTheMobileLevel)
{
    Version4Layout layout;
    for (int i = 0; i < 6; ++i)
    {
        layout.levels.push_back(MakeDefaultQualitySetting(i));
        layout.levels.back().name = "Old";
    }
    dynamic_array<uint8_t> bytes = WriteStream(layout);
    TypeTree tree;
    MakeTypeTree(layout, "QualitySettings", tree);
    QualitySettings* settings = Make();
    ASSERT_TRUE(SafeRead(*settings, "QualitySettings", tree, bytes));
    EXPECT_EQ(3, settings->GetCurrentIndex());
    EXPECT_STREQ("Very Low", settings->m_QualitySettings[0].name.c_str());
    EXPECT_STREQ("Ultra", settings->m_QualitySettings[5].name.c_str());
}
} // namespace
