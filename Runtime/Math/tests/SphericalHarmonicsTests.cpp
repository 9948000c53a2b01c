#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
SphericalHarmonicsL2 Zero()
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    return sh;
}
} // namespace

TEST(SphericalHarmonicsL2, DirectionalLight)
{
    const float red[3] = {1, 0, 0};
    SphericalHarmonicsL2 sh = Zero();
    sh.AddDirectionalLight(Vector3f(0, 0, 1), red);
    const struct
    {
        int index;
        float value;
    } redFromZ[] = {{0, 4.0f / 17.0f}, {1, 0}, {2, 8.0f / 17.0f}, {3, 0}, {4, 0}, {5, 0}, {6, 0.147059f}, {7, 0}, {8, 0}};
    for (const auto& c : redFromZ)
        EXPECT_NEAR(sh.GetCoefficient(0, c.index), c.value, 1e-6f) << c.index;
    for (int channel = 1; channel < 3; ++channel)
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(sh.GetCoefficient(channel, i), 0.0f);

    const float white[3] = {1, 1, 1};
    sh = Zero();
    sh.AddDirectionalLight(Vector3f(1, 0, 0), white);
    for (int channel = 0; channel < 3; ++channel)
    {
        EXPECT_NEAR(sh.GetCoefficient(channel, 3), 8.0f / 17.0f, 1e-6f);
        EXPECT_NEAR(sh.GetCoefficient(channel, 6), -0.073529f, 1e-6f);
        EXPECT_NEAR(sh.GetCoefficient(channel, 8), 0.220588f, 1e-6f);
    }
}

TEST(SphericalHarmonicsL2, SumsAndWeights)
{
    SphericalHarmonicsL2 a = Zero(), b = Zero();
    for (int i = 0; i < 27; ++i)
    {
        a.sh[i] = float(i);
        b.sh[i] = 1.0f;
    }
    a += b;
    EXPECT_EQ(a.sh[26], 27.0f);
    a.AddWeighted(b, -2.0f);
    EXPECT_EQ(a.sh[26], 25.0f);
    EXPECT_EQ(a.sh[0], -1.0f);
}

TEST(SphericalHarmonicsL2, ShaderConstants)
{
    Vector4f v[7];
    Zero().GetShaderConstants(v);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(v[6], Vector4f(0, 0, 0, 1));

    SphericalHarmonicsL2 sh = Zero();
    const float ambient[3] = {0.2f, 0.3f, 0.4f};
    sh.AddAmbient(ambient);
    sh.GetShaderConstants(v);
    EXPECT_EQ(v[0].w, 0.2f);
    EXPECT_EQ(v[1].w, 0.3f);
    EXPECT_EQ(v[2].w, 0.4f);

    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i + 1);
    sh.GetShaderConstants(v);
    EXPECT_EQ(v[0], Vector4f(4, 2, 3, 1 - 7));
    EXPECT_EQ(v[4], Vector4f(14, 15, 3 * 16, 17));
    EXPECT_EQ(v[6], Vector4f(9, 18, 27, 1));
}

TEST(SphericalHarmonicsL2, ShaderConstantsFromSheet)
{
    Vector4f v[7];
    SphericalHarmonicsL2::GetShaderConstantsFromSheet(nullptr, v);
    EXPECT_EQ(v[0], Vector4f(0, 0, 0, 0));
    EXPECT_EQ(v[6], Vector4f(0, 0, 0, 1));

    // One float, then three vectors: "brume_SHBg" (built-in 71), a built-in
    // outside the seven, and a named (non built-in) property.
    ShaderPropertySheet sheet;
    const int32_t names[] = {ShaderPropertySheet::kBuiltinNameBit | 71, ShaderPropertySheet::kBuiltinNameBit | 71,
                             ShaderPropertySheet::kBuiltinNameBit | 12, 71};
    const float values[13] = {5, 1, 2, 3, 4, 9, 9, 9, 9, 8, 8, 8, 8};
    const int32_t offsets[6] = {0, 1, 4, 4, 4, 4};
    std::memcpy(sheet.m_Offsets, offsets, sizeof(offsets));
    for (int i = 0; i < 4; ++i)
    {
        sheet.m_Names.push_back(names[i]);
        sheet.m_Descriptors.push_back(i == 0 ? 0u : (1u << 20) | uint32_t(4 + 16 * (i - 1)));
    }
    sheet.m_Values.resize_uninitialized(sizeof(values));
    std::memcpy(sheet.m_Values.data(), values, sizeof(values));

    SphericalHarmonicsL2::GetShaderConstantsFromSheet(&sheet, v);
    EXPECT_EQ(v[4], Vector4f(1, 2, 3, 4));
    for (int i : {0, 1, 2, 3, 5})
        EXPECT_EQ(v[i], Vector4f(0, 0, 0, 0)) << i;
    EXPECT_EQ(v[6], Vector4f(0, 0, 0, 1));
}
