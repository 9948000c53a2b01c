#include <gtest/gtest.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/EngineVersion.h"

namespace
{
TEST(EngineVersion, ParsesTexts)
{
    struct Case
    {
        const char* text;
        EngineVersion expected;
        const char* error; // null when none is logged
    };
    static const Case kCases[] = {
        {"2018.2.14v1", {2018, 2, 14, 2, 1}, nullptr},
        {"5.0.0a1", {5, 0, 0, 0, 1}, nullptr},
        {"2017.3.1p4", {2017, 3, 1, 3, 4}, nullptr},
        {"2017.3.1F2", {2017, 3, 1, 2, 2}, nullptr},
        // missing fields at the end of the text
        {"5", {5, 0, 0, 2, 0}, nullptr},
        {"", {0, 0, 0, 2, 0}, nullptr},
        {"5.1.", {5, 1, 0, 2, 0}, nullptr},
        // experimental ends parsing at once
        {"2017.1.0X7", {2017, 1, 0, 4, 0}, nullptr},
        // errors keep what was read before
        {"5.x", {5, 0, 0, 0, 0}, "Invalid version provided - number digit(0 - 9) or end of string expected, got x"},
        {"2018.2.14q1", {2018, 2, 14, 0, 0}, "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q"},
        {"1.2-b", {1, 2, 0, 0, 0}, "Invalid version provided - separator (.) or end of string expected, got -"},
        // a number longer than 32 bits wraps instead of overflowing
        {"4294967297.1", {1, 1, 0, 2, 0}, nullptr},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.text);
        LogCapture capture;
        const EngineVersion version = EngineVersion::Parse(c.text);
        EXPECT_EQ(version.major, c.expected.major);
        EXPECT_EQ(version.minor, c.expected.minor);
        EXPECT_EQ(version.revision, c.expected.revision);
        EXPECT_EQ(version.releaseType, c.expected.releaseType);
        EXPECT_EQ(version.releaseNumber, c.expected.releaseNumber);
        if (c.error == nullptr)
        {
            EXPECT_EQ(capture.Count(), 0u);
        }
        else
        {
            ASSERT_EQ(capture.Count(), 1u);
            EXPECT_EQ(capture.Records()[0].message, c.error);
            EXPECT_EQ(capture.Records()[0].type, LogType::Error);
        }
    }
}

TEST(EngineVersion, Ordering)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool less;
    };
    static const Case kCases[] = {
        {"2018.2.14b9", "2018.2.14v1", true},
        {"5.0.0a1", "2018.2.14v1", true},
        {"2018.2.14v1", "5.0.0a1", false},
        {"2018.2.14v1", "2018.2.14v1", false},
        {"2018.2.14f1", "2018.2.14p1", true},
        {"2018.2.14f2", "2018.2.14f10", true},
        {"2018.3", "2018.10", true},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.a << " < " << c.b);
        EXPECT_EQ(EngineVersion::Less(EngineVersion::Parse(c.a), EngineVersion::Parse(c.b)), c.less);
    }
    EXPECT_EQ(GetEngineVersion(), EngineVersion::Parse("2018.2.14v1"));
}
} // namespace
