#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ParameterValueStream.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// A sheet with one float property of `count` elements and one texture.
void AddProperty(ShaderPropertySheet& sheet, int section, int32_t name, const void* values, int count, int elementSize)
{
    const int at = sheet.m_Offsets[section + 1];
    const uint32_t offset = uint32_t(sheet.m_Values.size());
    sheet.m_Values.resize_initialized(sheet.m_Values.size() + size_t(count) * size_t(elementSize), 0);
    std::memcpy(sheet.m_Values.data() + offset, values, size_t(count) * size_t(elementSize));
    sheet.m_Names.insert(sheet.m_Names.begin() + at, name);
    sheet.m_Descriptors.insert(sheet.m_Descriptors.begin() + at, offset | uint32_t(count) << 20);
    for (int s = section + 1; s < 6; ++s)
        ++sheet.m_Offsets[s];
}

std::vector<uint32_t> Words(const dynamic_array<uint8_t>& stream)
{
    std::vector<uint32_t> w(stream.size() / 4);
    std::memcpy(w.data(), stream.data(), w.size() * 4);
    return w;
}

TEST(ParameterValueStream, EmptySetInBothWriters)
{
    ProgramParameterSet set;
    set.MakeReady();
    ShaderPropertySheet sheet;
    dynamic_array<uint8_t> a(kMemTempAlloc), b(kMemTempAlloc);
    bool deferred = false;
    WriteParameterValuesTwoSheets(set, &sheet, nullptr, nullptr, a, 0, nullptr, deferred);
    WriteParameterValuesOneSheet(set, sheet, b);
    const std::vector<uint32_t> expected = {0xFFFF, 0, 0xFFFFFFFFu, 0};
    EXPECT_EQ(Words(a), expected);
    EXPECT_EQ(Words(b), expected);
    EXPECT_LE(a.size(), set.m_ValueStreamSize);
}

TEST(ParameterValueStream, ShortArraysAndBufferFlags)
{
    ProgramParameterSet set;
    set.AddVectorParam("_Weights", 0, 3, 0, 1, -1, -1, nullptr);
    set.AddConstantBuffer("CB1", 1, 1);
    set.AddVectorParam("_InBuffer", 0, 0, 0, 1, 0, -1, nullptr);
    set.AddTextureParam("_MainTexStream", 2, 1, false, 2, nullptr);
    set.AddTextureParam("_MissingTex", 3, 2, false, 2, nullptr);
    set.MakeReady();
    ShaderPropertySheet sheet;
    const float weights[2] = {1.5f, 2.5f};
    AddProperty(sheet, kShaderPropFloat, ShaderPropertyName::IdFromString("_Weights"), weights, 2, 4);
    const float inBuffer = 7;
    AddProperty(sheet, kShaderPropFloat, ShaderPropertyName::IdFromString("_InBuffer"), &inBuffer, 1, 4);
    const uint32_t texture[9] = {42};
    AddProperty(sheet, kShaderPropTexture, ShaderPropertyName::IdFromString("_MainTexStream"), texture, 1, 36);

    dynamic_array<uint8_t> two(kMemTempAlloc), one(kMemTempAlloc);
    ValuePatchLists patches;
    bool deferred = false;
    WriteParameterValuesTwoSheets(set, &sheet, nullptr, nullptr, two, 100, &patches, deferred);
    WriteParameterValuesOneSheet(set, sheet, one);
    std::vector<uint32_t> w = Words(two);
    // two sheets: the whole array, the missing element zero; the flagged buffer skipped
    EXPECT_EQ(w[0], 0x00030000u);
    float f[3];
    std::memcpy(f, &w[1], 12);
    EXPECT_EQ(f[1], 2.5f);
    EXPECT_EQ(f[2], 0.0f);
    EXPECT_EQ(w[4], 0xFFFFu);
    EXPECT_EQ(w[5], 0xFFFFu);
    EXPECT_EQ(w[6], 2u); // both textures written
    EXPECT_EQ(w[7], 42u);
    EXPECT_EQ(w[8], 2u);
    EXPECT_EQ(w[11], 0u); // the missing texture's record
    ASSERT_EQ(patches.lists[ValuePatchLists::kScalars].size(), 1u);
    EXPECT_EQ(patches.lists[ValuePatchLists::kScalars][0].streamOffset, 104u);
    EXPECT_EQ(patches.totals[ValuePatchLists::kScalars], 3u);
    EXPECT_EQ(patches.lists[ValuePatchLists::kTextures].size(), 1u);
    EXPECT_LE(two.size(), set.m_ValueStreamSize);

    w = Words(one);
    // one sheet: only the stored elements; a buffer flagged 1 is written in full
    EXPECT_EQ(w[0], 0x00020000u);
    EXPECT_EQ(w[3], 0xFFFFu);
    EXPECT_EQ(w[4], 0x00010000u);
    std::memcpy(f, &w[5], 4);
    EXPECT_EQ(f[0], 7.0f);
    EXPECT_EQ(w[6], 0xFFFFu);
    EXPECT_EQ(w[7], 1u); // only the texture the sheet has
    EXPECT_EQ(w[8], 42u);
    EXPECT_EQ(w[12], 0xFFFFFFFFu);
    EXPECT_EQ(w[13], 0u);
}

TEST(ParameterValueStream, BuiltinsComeFromTheDevice)
{
    ProgramParameterSet set;
    set.AddMatrixParam("brume_MatrixV", 0, 0, 0, 4, 4, -1, -1, 1, nullptr);
    set.MakeReady();
    BuiltinShaderValueBlock builtins;
    builtins.Init();
    builtins.matrices[kShaderMatView].SetIdentity();
    builtins.matrices[kShaderMatView][12] = 3;
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    bool deferred = false;
    ValuePatchLists patches;
    WriteParameterValuesTwoSheets(set, nullptr, nullptr, &builtins, stream, 0, &patches, deferred);
    const std::vector<uint32_t> w = Words(stream);
    EXPECT_EQ(w[0], 0x00010000u);
    float m[16];
    std::memcpy(m, &w[1], 64);
    EXPECT_EQ(m[12], 3.0f);
    EXPECT_TRUE(patches.lists[ValuePatchLists::kMatrices].empty()); // built-ins need no patch
}
} // namespace
