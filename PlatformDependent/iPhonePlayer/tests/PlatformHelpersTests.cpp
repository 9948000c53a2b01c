#include <gtest/gtest.h>

#include <cstring>

#include "PlatformDependent/iPhonePlayer/GLESDisplay.h"
#include "PlatformDependent/iPhonePlayer/PlatformHelpers.h"

namespace
{
TEST(PlatformHelpers, VersionNumberParse)
{
    const struct
    {
        const char* text;
        int number;
    } cases[] = {{"12.4.1", 120401}, {"11.2", 110200}, {"9", 90000}, {"", 0}, {nullptr, 0}, {"x.1", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.number, ParseOSVersionNumber(c.text)) << (c.text ? c.text : "null");
}

TEST(PlatformHelpers, PhysicalMemoryAbove64GiBKeepsItsSize)
{
    // 16 bits would wrap 96 GiB to 32 GiB and shrink the graphics memory.
    EXPECT_EQ(98304u, PhysicalMemoryMBFromBytes(uint64_t(96) << 30));
    EXPECT_EQ(32768.0f, GraphicsMemoryMBForPhysicalMemory(PhysicalMemoryMBFromBytes(uint64_t(96) << 30)));
    EXPECT_EQ(3000u, PhysicalMemoryMBFromBytes(uint64_t(3000) << 20));
    EXPECT_EQ(1024.0f, GraphicsMemoryMBForPhysicalMemory(3000));
    EXPECT_GT(GetPhysicalMemoryMB(), 0u);
}

TEST(PlatformHelpers, ProcessorTypeAndImages)
{
    EXPECT_STRNE("UNKNOWN", GetProcessorType());
    EXPECT_GT(std::strlen(GetProcessorType()), 0u);
    EXPECT_FALSE(HasARKit());
}
} // namespace
