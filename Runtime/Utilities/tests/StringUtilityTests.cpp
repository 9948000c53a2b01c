#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StartupClock.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
std::string S(const core::string& text)
{
    return std::string(text.c_str(), text.size());
}

TEST(StringToNumber, Integers)
{
    struct Case
    {
        const char* text;
        int32_t int32;
        int64_t int64;
        uint64_t uint64;
    };
    static const Case kCases[] = {
        {"  +12x", 12, 12, 12},
        {"\t\n\v\f\r-7", -7, -7, 0},
        {"", 0, 0, 0},
        {"   ", 0, 0, 0},
        {"+", 0, 0, 0},
        {"-5", -5, -5, 0},
        {"0042", 42, 42, 42},
        // past the range: wraps around in two's complement
        {"2147483648", INT32_MIN, 2147483648LL, 2147483648ULL},
        {"-2147483649", INT32_MAX, -2147483649LL, 0},
        {"4294967296", 0, 4294967296LL, 4294967296ULL},
        {"9223372036854775808", 0, INT64_MIN, 9223372036854775808ULL},
        {"18446744073709551617", 1, 1, 1},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.text);
        const size_t length = strlen(c.text);
        EXPECT_EQ(StringToInt32(c.text, length), c.int32);
        EXPECT_EQ(StringToInt64(c.text, length), c.int64);
        EXPECT_EQ(StringToUInt64(c.text, length), c.uint64);
    }
    // The length bounds the digits read.
    EXPECT_EQ(StringToInt32("12345", 3), 123);
}

TEST(StringToNumber, Floats)
{
    struct Case
    {
        const char* text;
        float value;
        size_t consumed;
    };
    static const Case kCases[] = {
        {"1.5", 1.5f, 3}, {"-0.25rest", -0.25f, 5}, {"+3.", 3.0f, 3}, {".5", 0.5f, 2},
        {"2e5", 2.0f, 1}, // no exponent
        {"x", 0.0f, 0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.text);
        size_t consumed = 99;
        EXPECT_FLOAT_EQ(StringToFloat(c.text, strlen(c.text), &consumed), c.value);
        EXPECT_EQ(consumed, c.consumed);
    }
}

TEST(NumberToString, FormatsAndBytes)
{
    EXPECT_EQ(S(IntToString(-42)), "-42");
    EXPECT_EQ(S(UIntToString(4000000000u)), "4000000000");
    EXPECT_EQ(S(Int64ToString(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(S(UInt64ToString(UINT64_MAX)), "18446744073709551615");
    EXPECT_EQ(S(DoubleToString(0.5)), "0.500000");

    struct Case
    {
        int64_t bytes;
        const char* text;
    };
    static const Case kCases[] = {
        {-1, "Unknown"},        {0, "0 B"},           {511, "511 B"},           {512, "0.5 KB"},
        {524287, "512.0 KB"},   {524288, "0.5 MB"},   {536870911, "512.0 MB"}, {536870912, "0.50 GB"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(S(FormatBytes(c.bytes)), c.text);
    }
}

TEST(Formatting, PlaceholdersAndBuffers)
{
    struct Case
    {
        const char* format;
        const char* expected;
    };
    static const Case kCases[] = {
        {"{1}{0}", "yx"},  {"{{0}}", "{0}"}, {"{5} stays", "{5} stays"}, {"{a}gone", "gone"},
        {"{12}", "y"},     {"a}b", "a}b"},   {"{0", "x"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(S(FormatWithArgs(c.format, "x", "y", (const char*)nullptr)), c.expected);
    }
    EXPECT_EQ(S(FormatWithArgs("{0} untouched", (const char*)nullptr)), "{0} untouched");
    // Long results use a heap buffer.
    const std::string longArgument(3000, 'z');
    EXPECT_EQ(S(FormatWithArgs("<{0}>", longArgument.c_str(), (const char*)nullptr)), "<" + longArgument + ">");

    char buffer[8];
    EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%s", "abc"), 3);
    EXPECT_EQ(FormatToBuffer(buffer, sizeof(buffer), "%s", "abcdefghij"), 8);
    EXPECT_STREQ(buffer, "abcdefg");
    EXPECT_EQ(S(FormatString("%d-%s", 4, "four")), "4-four");
}

TEST(TextHelpers, CompareSearchSplitTrim)
{
    EXPECT_TRUE(StringStartsWithIgnoreCase("Assets/Foo", "assets/"));
    EXPECT_FALSE(StringStartsWith("Assets/Foo", "assets/"));
    EXPECT_TRUE(StringEndsWithIgnoreCase("a.PNG", 5, ".png", 4));
    EXPECT_FALSE(StringEndsWith("png", 3, ".png", 4));
    EXPECT_EQ(StringCompareIgnoreCase("ABC", "abd"), 'c' - 'd');
    EXPECT_EQ(StringCompareIgnoreCase("Same", "sAME"), 0);
    size_t stoppedAt = 0;
    EXPECT_EQ(StringCompareNIgnoreCase("HelloX", "helloY", 5, &stoppedAt), 0);
    EXPECT_EQ(stoppedAt, 5u);
    EXPECT_EQ(StringCompareN("ab", "abc", 3), 0 - 'c');
    const char text[] = "one two";
    EXPECT_EQ(StringFind(text, 7, "two"), text + 4);
    EXPECT_EQ(StringFind(text, 6, "two"), nullptr);
    EXPECT_EQ(StringFind(text, 2, "one two three"), nullptr);
    EXPECT_EQ(StringFind(text, 7, ""), text);

    char bounded[4];
    StringCopyBounded(bounded, "abcdef", sizeof(bounded), 6);
    EXPECT_STREQ(bounded, "abc");
    StringCopyBounded(bounded, "abcdef", sizeof(bounded), 2);
    EXPECT_STREQ(bounded, "ab");

    EXPECT_EQ(S(StringJoinWithSeparator("a", ", ", "b")), "a, b");
    EXPECT_EQ(S(StringJoinWithSeparator("", ", ", "b")), "b");
    EXPECT_EQ(S(StringTrim("  x y  ", " ")), "x y");
    EXPECT_EQ(S(StringTrim("    ", " ")), "");
    EXPECT_TRUE(HasUrlScheme("https://host"));
    EXPECT_FALSE(HasUrlScheme("://host"));
    EXPECT_FALSE(HasUrlScheme("c:/path"));

    struct Case
    {
        const char* text;
        int maxParts;
        std::vector<std::string> parts;
    };
    static const Case kCases[] = {
        {"a,,b", 0, {"a", "b"}},
        {"a,b,c", 2, {"a", "b,c"}},
        {",a,b,c,d", 3, {"a", "b", "c,d"}},
        {"a,b", 1, {"a,b"}},
        {"", 0, {}},
        {",,,", 0, {}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.text << " limit " << c.maxParts);
        dynamic_array<core::string> parts;
        StringSplit(c.text, ",", parts, c.maxParts);
        std::vector<std::string> got;
        for (const core::string& part : parts)
            got.push_back(S(part));
        EXPECT_EQ(got, c.parts);
    }
}

TEST(PathNames, Table)
{
    typedef core::string (*Unary)(const char*);
    struct Case
    {
        const char* name;
        Unary function;
        const char* path;
        const char* expected;
    };
    static const Case kCases[] = {
        {"extension", GetPathNameExtension, "c.tar.gz", "gz"},
        {"extension", GetPathNameExtension, "a.b/c", ""},
        {"extension", GetPathNameExtension, "noext", ""},
        {"delete extension", DeletePathNameExtension, "dir/c.tar.gz", "dir/c.tar"},
        {"delete extension", DeletePathNameExtension, "a.b/c", "a.b/c"},
        {"last component", GetLastPathNameComponent, "a/b/c.txt", "c.txt"},
        {"last component", GetLastPathNameComponent, "plain", "plain"},
        {"last component", GetLastPathNameComponent, "dir/", ""},
        {"delete first", DeleteFirstPathNameComponent, "a/b/c", "b/c"},
        {"delete first", DeleteFirstPathNameComponent, "a", ""},
        // parent: trailing and doubled separators
        {"parent", [](const char* p) { return DeleteLastPathNameComponent(p); }, "/a", "/"},
        {"parent", [](const char* p) { return DeleteLastPathNameComponent(p); }, "a/b/", "a"},
        {"parent", [](const char* p) { return DeleteLastPathNameComponent(p); }, "a//b", "a"},
        {"parent", [](const char* p) { return DeleteLastPathNameComponent(p); }, "a", ""},
        {"parent", [](const char* p) { return DeleteLastPathNameComponent(p); }, "//a", "/"},
        {"parent", [](const char* p) { return DeleteLastPathNameComponent(p); }, "", ""},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.name << " of '" << c.path << "'");
        EXPECT_EQ(S(c.function(c.path)), c.expected);
    }

    struct JoinCase
    {
        const char* directory;
        const char* name;
        const char* expected;
    };
    static const JoinCase kJoins[] = {
        {"a/", "/b", "a/b"}, {"a", "b", "a/b"}, {"a/", "b", "a/b"}, {"a", "/b", "a/b"}, {"", "b", "b"}, {"a", "", "a"},
    };
    for (const JoinCase& c : kJoins)
    {
        SCOPED_TRACE(testing::Message() << c.directory << " + " << c.name);
        EXPECT_EQ(S(PathAppendComponent(c.directory, c.name)), c.expected);
    }

    EXPECT_EQ(S(AppendPathNameExtension("file", "txt")), "file.txt");
    EXPECT_EQ(S(AppendPathNameExtension("file", "")), "file");
    EXPECT_STREQ(StripLeadingSlash("/a"), "a");
    EXPECT_STREQ(StripLeadingSlash("//a"), "//a");
    EXPECT_STREQ(StripLeadingSlash("/"), "/");
    EXPECT_STREQ(SkipPathPrefix("archive://x/y", "archive:", 8, true), "x/y");
    EXPECT_STREQ(SkipPathPrefix("other/x", "archive:", 8, true), "other/x");
    EXPECT_STREQ(SkipPathPrefix("a/Data//x", "Data", 4, false), "x");
    EXPECT_EQ(S(ReplacePathPrefix("C:\\old\\file", "C:/old", "/new")), "/new/file");
    EXPECT_EQ(S(ReplacePathPrefix("ab", "abcdef", "/new")), "/new");
    char backslashes[] = "a\\b\\c";
    ConvertBackslashesInPlace(backslashes);
    EXPECT_STREQ(backslashes, "a/b/c");

    dynamic_array<core::string> components;
    SplitPathComponents("/a//b/", 6, '/', components);
    ASSERT_EQ(components.size(), 2u);
    EXPECT_EQ(S(components[0]), "a");
    EXPECT_EQ(S(components[1]), "b");
}

TEST(Hashes, CRC32HexAndGUIDs)
{
    EXPECT_EQ(ComputeCRC32("abc", 3), 0x352441C2u);
    EXPECT_EQ(ComputeCRC32("", 0), 0u);
    // Piecewise updates give the same result.
    uint32_t crc = CRC32Begin();
    crc = CRC32Update(crc, "a", 1);
    crc = CRC32Update(crc, "bc", 2);
    EXPECT_EQ(CRC32End(crc), 0x352441C2u);
    const char16_t ascii[] = u"name";
    const char16_t wide[] = u"n\u00e4me";
    EXPECT_TRUE(IsAsciiUTF16(ascii, 4));
    EXPECT_FALSE(IsAsciiUTF16(wide, 4));

    Hash128 hash = StringToHash128("000102030405060708090a0b0c0d0eff");
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(hash.u32);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[15], 0xff);
    EXPECT_EQ(S(Hash128ToString(hash)), "000102030405060708090a0b0c0d0eff");
    EXPECT_EQ(StringToHash128("f"), Hash128());
    // A short text fills the first bytes only.
    Hash128 shortHash = StringToHash128("ABcd");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(shortHash.u32)[1], 0xcd);
    EXPECT_EQ(shortHash.u32[1], 0u);
    Hash128 folded;
    folded.u32[0] = 1;
    folded.u32[3] = 6;
    EXPECT_EQ(Hash128Fold(folded), 7u);

    GUID guid;
    guid.data[0] = 0x01234567;
    guid.data[3] = 0xdeadbeef;
    EXPECT_EQ(S(GUIDToString(guid)), "012345670000000000000000deadbeef");
    const GUID a = CreateGUID(), b = CreateGUID();
    EXPECT_NE(a, b);
}

TEST(StartupClock, StartsAtZeroAndIncreases)
{
    const double first = StartupClockSeconds();
    EXPECT_GE(first, 0.0);
    const double later = StartupClockSeconds();
    EXPECT_GE(later, first);
    EXPECT_GT(UptimeSeconds(), 0.0);
}
} // namespace
