#include <gtest/gtest.h>

#include "Runtime/Graphics/DefaultTextureRecords.h"
#include "Runtime/Graphics/TextureDecodeValues.h"

namespace
{
void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

TEST(TextureDecodeValues, ByUsageMode)
{
    struct Row
    {
        int mode;
        bool linear;
        Vector4f expected;
    };
    const Row rows[] = {
        {2, true, {34.493244f, 2.2f, 0, 1}}, {2, false, {5, 1, 0, 1}},  {9, true, {34.493244f, 2.2f, 0, 1}},
        {1, true, {4.5947938f, 1, 0, 0}},    {7, false, {2, 1, 0, 0}},  {4, true, {2, 1, -1, 0}},
        {0, true, {1, 1, 0, 0}},             {0, false, {1, 1, 0, 0}}, {15, false, {1, 1, 0, 0}},
        {-3, true, {1, 1, 0, 0}},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.mode);
        const Vector4f& e = r.expected;
        ExpectVector(GetTextureDecodeValues(r.mode, r.linear), e.x, e.y, e.z, e.w);
    }
}

TEST(TextureDecodeValues, WithIntensity)
{
    ExpectVector(GetTextureDecodeValuesWithIntensity(0, false, false, 0.5f), 0.5f, 1, 0, 0);
    ExpectVector(GetTextureDecodeValuesWithIntensity(0, false, true, 0.5f), 0.21404114f, 1, 0, 0);
    ExpectVector(GetTextureDecodeValuesWithIntensity(1, true, false, 1.0f), 4.5947938f, 1, 0, 0);
    ExpectVector(GetTextureDecodeValuesWithIntensity(7, false, true, 0.5f), 1, 1, 0, 0);
    ExpectVector(GetTextureDecodeValuesWithIntensity(2, true, false, 1.0f), 34.493244f, 2.2f, 0, 1);
    ExpectVector(GetTextureDecodeValuesWithIntensity(5, false, false, 0.5f), 2.5f, 1, 0, 1);
    ExpectVector(GetTextureDecodeValuesWithIntensity(4, true, true, 9.0f), 2, 1, -1, 0);
    ExpectVector(GetTextureDecodeValuesWithIntensity(3, true, true, 9.0f), 1, 1, 0, 0);
}

TEST(DefaultTextureRecords, EmptyUntilFilledAndResetKeepsTheCommonRecord)
{
    for (int d = -1; d <= 127; ++d)
    {
        EXPECT_EQ(TextureID(), GetDefaultTextureID(d));
        const ShaderTextureValue& r = GetDefaultTextureRecord(d, false);
        EXPECT_EQ(0, r.textureID);
        EXPECT_EQ(0, r.dimension);
        EXPECT_EQ(1, r.declaredDimension);
        EXPECT_EQ(-1, r.defaultName);
    }
    SetDefaultTextureID(2, TextureID(8));
    SetDefaultTextureID(1, TextureID(8));
    SetDefaultTextureID(9, TextureID(8)); // no such dimension
    for (int d = 0; d < kTextureDimensionCount; ++d)
        SetDefaultTextureRecord(d, GetDefaultTextureID(d == 1 ? 0 : d), d, 0, 0);
    SetCommonDefaultTextureRecord(TextureID(8), 2, 0, 1);
    EXPECT_EQ(TextureID(8), GetDefaultTextureID(1));
    EXPECT_EQ(0, GetDefaultTextureRecord(1, false).textureID);
    EXPECT_EQ(1, GetDefaultTextureRecord(1, false).dimension);
    EXPECT_EQ(8, GetDefaultTextureRecord(2, false).textureID);
    EXPECT_EQ(8, GetDefaultTextureRecord(4, true).textureID);
    EXPECT_EQ(1, GetDefaultTextureRecord(4, true).multisampled);
    EXPECT_EQ(0, GetDefaultTextureRecord(3, false).textureID);
    EXPECT_EQ(0, GetDefaultTextureRecord(7, false).textureID);

    ResetDefaultTextures();
    EXPECT_EQ(TextureID(), GetDefaultTextureID(2));
    EXPECT_EQ(0, GetDefaultTextureRecord(2, false).textureID);
    EXPECT_EQ(0, GetDefaultTextureRecord(2, false).dimension);
    EXPECT_EQ(8, GetDefaultTextureRecord(0, true).textureID);
    SetCommonDefaultTextureRecord(TextureID(), 0, 0, 0);
}
} // namespace
