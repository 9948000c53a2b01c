#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/tests/EngineTestSuite.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
// The stored layout of a file older than the light switches' meaning: only
// the fields the test needs, read through the type tree.
struct Version10Layout
{
    static const char* GetTypeString() { return "GraphicsSettings"; }
    int version = 10;
    bool linearIntensity = true;
    bool colorTemperature = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(linearIntensity, "m_LightsUseLinearIntensity");
        transfer.Transfer(colorTemperature, "m_LightsUseColorTemperature");
    }
};

class GraphicsSettingsTest : public EngineTestSuite<testing::Test>
{
protected:
    void TearDown() override
    {
        for (GraphicsSettings* made : m_Made)
            Object::DestroyAndFree(made);
    }
    GraphicsSettings* Make()
    {
        Object* made = Object::Produce(&GraphicsSettings::s_TypeRecord, &GraphicsSettings::s_TypeRecord, 0,
                                       kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(static_cast<GraphicsSettings*>(made));
        return m_Made.back();
    }

private:
    std::vector<GraphicsSettings*> m_Made;
};

TEST_F(GraphicsSettingsTest, ClassStartUpCreatesTheRenderHaloAndFlareManagers)
{
    EXPECT_NE(nullptr, GetRenderManagerPtr());
    EXPECT_NE(nullptr, GetHaloManagerPtr());
    EXPECT_NE(nullptr, GetFlareManagerPtr());
}

TEST_F(GraphicsSettingsTest, DefaultsAndKindLookup)
{
    GraphicsSettings* settings = Make();
    for (int kind = 0; kind < kBuiltinShaderKindCount; ++kind)
        EXPECT_EQ(1, settings->GetShaderMode(kind)) << kind;
    EXPECT_EQ(Vector3f(0, 0, 1), settings->m_TransparencySortAxis);
    EXPECT_FALSE(settings->m_LightsUseLinearIntensity || settings->m_LightsUseColorTemperature);

    settings->m_Deferred.m_Mode = 7;
    settings->m_DepthNormals.m_Mode = 4;
    settings->m_MotionVectors.m_Mode = 5;
    // Unknown kinds fall back to the deferred shader.
    EXPECT_EQ(7, settings->GetShaderMode(9));
    EXPECT_EQ(7, settings->GetShaderMode(-1));
    EXPECT_EQ(4, settings->GetShaderMode(kBuiltinShaderDepthNormals));
    EXPECT_EQ(5, settings->GetShaderMode(kBuiltinShaderMotionVectors));

    // Stored order puts depth-normals before motion vectors: a round trip
    // keeps each mode with its kind.
    dynamic_array<uint8_t> bytes = WriteStream(*settings);
    GraphicsSettings* read = Make();
    ASSERT_TRUE(ReadStream(*read, bytes));
    EXPECT_EQ(4, read->GetShaderMode(kBuiltinShaderDepthNormals));
    EXPECT_EQ(5, read->GetShaderMode(kBuiltinShaderMotionVectors));
    EXPECT_EQ(7, read->GetShaderMode(kBuiltinShaderDeferred));

    read->m_Deferred.m_Mode = 0;
    read->m_TierSettings[1].useHDR = true;
    read->m_TransparencySortMode = 2;
    read->ResetDependentDefaults();
    EXPECT_EQ(1, read->GetShaderMode(kBuiltinShaderDeferred));
    EXPECT_FALSE(read->GetTierSettings(1).useHDR);
    EXPECT_EQ(0, read->m_TransparencySortMode);
}

TEST_F(GraphicsSettingsTest, LightSwitchesOfVersion10AndOlderReadAsOff)
{
    for (int version : {10, 11})
    {
        SCOPED_TRACE(version);
        Version10Layout layout;
        layout.version = version;
        dynamic_array<uint8_t> bytes = WriteStream(layout);
        TypeTree tree;
        MakeTypeTree(layout, "GraphicsSettings", tree);
        GraphicsSettings* settings = Make();
        ASSERT_TRUE(SafeRead(*settings, "GraphicsSettings", tree, bytes));
        EXPECT_EQ(version > 10, settings->m_LightsUseLinearIntensity);
        EXPECT_EQ(version > 10, settings->m_LightsUseColorTemperature);
    }
}

TEST_F(GraphicsSettingsTest, ShaderDefinesHoldOneWordAndRefuseOtherCounts)
{
    GraphicsSettings* settings = Make();
    PlatformShaderDefines defines;
    defines.shaderPlatform = 11;
    defines.defines[0] = 0x11;
    defines.defines[1] = 0x22;
    defines.defines[2] = 0x33;
    settings->m_ShaderDefinesPerShaderCompiler.push_back(defines);
    settings->m_LightsUseColorTemperature = true;
    dynamic_array<uint8_t> bytes = WriteStream(*settings);

    // The entry ends the stream but for the two switches: platform, then
    // three arrays of (count 1, word).
    const size_t firstCount = bytes.size() - 2 - 3 * 8;
    uint32_t count;
    std::memcpy(&count, bytes.data() + firstCount, 4);
    ASSERT_EQ(1u, count);
    // Two words where one fits.
    count = 2;
    std::memcpy(bytes.data() + firstCount, &count, 4);
    const uint32_t extra = 0xdeadbeef;
    bytes.insert(bytes.begin() + firstCount + 8, reinterpret_cast<const uint8_t*>(&extra),
                 reinterpret_cast<const uint8_t*>(&extra) + 4);

    GraphicsSettings* read = Make();
    LogCapture log;
    ASSERT_TRUE(ReadStream(*read, bytes));
    EXPECT_EQ(1u, log.Count());
    ASSERT_EQ(1u, read->m_ShaderDefinesPerShaderCompiler.size());
    const PlatformShaderDefines& entry = read->m_ShaderDefinesPerShaderCompiler[0];
    EXPECT_EQ(0u, entry.defines[0]);
    // Everything after the refused array still reads in place.
    EXPECT_EQ(0x22u, entry.defines[1]);
    EXPECT_EQ(0x33u, entry.defines[2]);
    EXPECT_TRUE(read->m_LightsUseColorTemperature);

    // Selection by the running shader platform; no match keeps the choice.
    GetGraphicsCaps().shaderPlatform = 11;
    settings->SelectPlatformShaderDefines();
    EXPECT_EQ(0x22u, settings->GetCurrentPlatformDefines().defines[1]);
    GetGraphicsCaps().shaderPlatform = 5;
    settings->SelectPlatformShaderDefines();
    EXPECT_EQ(11, settings->GetCurrentPlatformDefines().shaderPlatform);
    GetGraphicsCaps().shaderPlatform = 0;
}
} // namespace
