#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// One float (value 1.5) and one texture property.
ShaderPropertySheet SmallSheet()
{
    ShaderPropertySheet sheet;
    sheet.m_Names.push_back(11);
    sheet.m_Names.push_back(12);
    sheet.m_Descriptors.push_back(0u | 1u << ShaderPropertySheet::kElementCountShift);
    sheet.m_Descriptors.push_back(4u | 1u << ShaderPropertySheet::kElementCountShift);
    sheet.m_Values.resize_initialized(40, 0);
    const float value = 1.5f;
    std::memcpy(sheet.m_Values.data(), &value, 4);
    const int32_t offsets[6] = {0, 1, 1, 1, 2, 2};
    std::memcpy(sheet.m_Offsets, offsets, sizeof(offsets));
    return sheet;
}

std::vector<uint8_t> Serialized(const ShaderPropertySheet& sheet)
{
    std::vector<uint8_t> bytes(sheet.GetSerializedSize());
    sheet.Serialize(bytes.data());
    return bytes;
}

TEST(ShaderPropertySheet, SerialisedFormRebuildsTheSheet)
{
    const ShaderPropertySheet sheet = SmallSheet();
    const std::vector<uint8_t> bytes = Serialized(sheet);
    ShaderPropertySheet copy;
    ASSERT_TRUE(copy.Deserialize(bytes.data(), bytes.size()));
    EXPECT_EQ(0, copy.FindInSection(11, kShaderPropFloat));
    EXPECT_EQ(1, copy.FindInSection(12, kShaderPropTexture));
    float value;
    std::memcpy(&value, copy.GetValuePointer(0), 4);
    EXPECT_EQ(1.5f, value);
}

TEST(ShaderPropertySheet, MalformedBlocksAreRefused)
{
    const std::vector<uint8_t> good = Serialized(SmallSheet());
    struct Case
    {
        const char* what;
        size_t at; // byte to overwrite (SIZE_MAX: cut the block instead)
        uint32_t word;
    };
    const Case cases[] = {
        {"count larger than the block", 0, 1000},
        {"value bytes larger than the block", 4, 0xFFFFFFFFu},
        {"section offsets going back", 16, 0},
        {"section offset past the count", 28, 3},
        {"value past the value bytes", 40, 38u | 1u << ShaderPropertySheet::kElementCountShift},
        {"element count past the value bytes", 44, 4u | 2u << ShaderPropertySheet::kElementCountShift},
        {"truncated", SIZE_MAX, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        if (c.at == SIZE_MAX)
            bytes.pop_back();
        else
            std::memcpy(bytes.data() + c.at, &c.word, 4);
        ShaderPropertySheet sheet = SmallSheet();
        EXPECT_FALSE(sheet.Deserialize(bytes.data(), bytes.size()));
        EXPECT_EQ(0u, sheet.GetPropertyCount());
    }
    ShaderPropertySheet sheet;
    EXPECT_FALSE(sheet.Deserialize(good.data(), 4));
}
} // namespace
