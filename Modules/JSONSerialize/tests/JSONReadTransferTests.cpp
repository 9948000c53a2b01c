#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Modules/JSONSerialize/JSONReadTransfer.h"
#include "Modules/JSONSerialize/JSONTransferFlags.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogCapture.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferUtility.h"

namespace
{
// Reads the member "v" of {"v": <json>} into a value that starts as `initial`.
template<class T>
T ReadMember(const std::string& json, T initial, uint32_t metaFlags = 0, bool* didRead = nullptr)
{
    std::string text = "{\"v\":" + json + "}";
    JSONReadTransfer reader(text.c_str(), 0, kMemTempAlloc);
    EXPECT_FALSE(reader.HasParseError()) << text;
    T value = initial;
    reader.Transfer(value, "v", metaFlags);
    if (didRead != nullptr)
        *didRead = reader.DidReadLastField();
    return value;
}

struct Vector3Like
{
    float x, y, z;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
        TRANSFER(z);
    }
};

// Fields renamed in code: "speed" was "velocity", "limit" was "cap".
struct RenamedFields
{
    int speed = -1;
    int limit = -1;
    int32_t storedVersion = 0;
    static const char* GetTypeString() { return "JsonReaderRenameTest"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        storedVersion = transfer.GetDataVersion();
        TRANSFER(speed);
        TRANSFER(limit);
    }
};
}

// ---------------------------------------------------------------- parsing

TEST(JSONReadTransfer, ParseErrorsGiveCodeAndOffset)
{
    struct Case
    {
        std::string text;
        int code;
        size_t offset;
    };
    static const Case cases[] = {
        // nothing or only whitespace
        {"", 1, 0},
        {" \n\t ", 1, 4},
        // anything after the root value
        {"{}{}", 2, 2},
        {"[] x", 2, 3},
        // values RapidJSON does not know; no comments, no trailing commas
        {"nul", 3, 3},
        {"{\"a\":Infin}", 3, 10},
        {"[1,]", 3, 3},
        {"{/**/}", 4, 1},
        {"{\"a\":1,}", 4, 7},
        {"{\"a\" 1}", 5, 5},
        {"{\"a\":1 \"b\":2}", 6, 7},
        {"[1 2]", 7, 3},
        // strings: raw control characters, bad escapes, no closing quote
        {"\"a\tb\"", 10, 2},
        {"\"a\nb\"", 10, 2},
        {"[\"\\x\"]", 10, 2},
        {"\"\\u12G4\"", 8, 1},
        {"\"abc", 11, 4},
        // numbers
        {"1e400", 13, 0},
        {"1.", 14, 2},
        {"1e", 15, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        JSONReadTransfer reader(c.text.c_str(), 0, kMemTempAlloc);
        EXPECT_EQ(reader.GetParseError(), c.code);
        EXPECT_EQ(reader.GetParseErrorOffset(), c.offset);
        EXPECT_TRUE(reader.GetDocument().IsNull());
        EXPECT_EQ(reader.GetCurrentNode(), &reader.GetDocument());
    }
}

TEST(JSONReadTransfer, NestingBeyondTheLimitIsAParseErrorNotAStackOverflow)
{
    // A million open brackets used to recurse once per level.
    std::string deep(1000000, '[');
    JSONReadTransfer reader(deep.c_str(), 0, kMemTempAlloc);
    EXPECT_EQ(reader.GetParseError(), 16);
    EXPECT_EQ(reader.GetParseErrorOffset(), JSONReadTransfer::kMaxNestingDepth + 1);
    EXPECT_TRUE(reader.GetDocument().IsNull());

    // Exactly at the limit, closed again: a valid document (objects count
    // the same as arrays).
    const size_t limit = JSONReadTransfer::kMaxNestingDepth;
    std::string atLimit = std::string(limit - 1, '[') + "{}" + std::string(limit - 1, ']');
    JSONReadTransfer fine(atLimit.c_str(), 0, kMemTempAlloc);
    EXPECT_EQ(fine.GetParseError(), 0);

    std::string overLimit = std::string(limit, '[') + "{}" + std::string(limit, ']');
    JSONReadTransfer refused(overLimit.c_str(), 0, kMemTempAlloc);
    EXPECT_EQ(refused.GetParseError(), 16);
    EXPECT_EQ(refused.GetParseErrorOffset(), limit + 1);
}

TEST(JSONReadTransfer, RootsOtherThanObjectsParse)
{
    for (const char* text : {"[1,2]", "3.5", "\"text\"", "null"})
    {
        SCOPED_TRACE(text);
        JSONReadTransfer reader(text, 0, kMemTempAlloc);
        EXPECT_EQ(reader.GetParseError(), 0);
        // Named fields are only looked up in objects.
        int value = 7;
        reader.Transfer(value, "v");
        EXPECT_EQ(value, 7);
        EXPECT_FALSE(reader.DidReadLastField());
    }
}

TEST(JSONReadTransfer, NaNAndInfinityLiteralsReadAsDoubles)
{
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(std::isnan(ReadMember<double>("NaN", 0)));
    EXPECT_TRUE(std::isnan(ReadMember<double>("-NaN", 0))); // the minus is ignored
    EXPECT_EQ(ReadMember<double>("Infinity", 0), inf);
    EXPECT_EQ(ReadMember<double>("Inf", 0), inf);
    EXPECT_EQ(ReadMember<double>("-Infinity", 0), -inf);
    EXPECT_EQ(ReadMember<double>("-Inf", 0), -inf);
}

TEST(JSONReadTransfer, InSituParseDecodesEscapesIntoTheCallersBuffer)
{
    char text[] = "{\"v\":\"a\\nb\"}";
    JSONReadTransfer reader(text, 0, kMemTempAlloc, true);
    ASSERT_EQ(reader.GetParseError(), 0);
    const JSONValue& v = reader.GetDocument()["v"];
    EXPECT_EQ(std::string(v.GetString(), v.GetStringLength()), "a\nb");
    // The document's string is the decoded text inside the buffer.
    EXPECT_GE(v.GetString(), text);
    EXPECT_LT(v.GetString(), text + sizeof(text));

    core::string value;
    reader.Transfer(value, "v");
    EXPECT_STREQ(value.c_str(), "a\nb");
}

// ---------------------------------------------------------------- conversions

TEST(JSONReadTransfer, SignedIntegersConvert)
{
    struct Case
    {
        const char* json;
        int expected;
    };
    static const Case cases[] = {
        {"-7", -7},
        // other numbers: truncated toward zero, clamped to 0 ... 4294967295
        {"3.9", 3},
        {"-2.5", 0},
        {"4294967295", -1},
        {"5000000000", -1},
        // decimal text: leading blanks, digits up to the first other character
        {"\" 12xyz\"", 12},
        {"\"-40\"", -40},
        // everything else
        {"true", 0},
        {"null", 0},
        {"{}", 0},
        {"[1]", 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReadMember<int>(c.json, 99), c.expected);
    }
    // The narrow types keep the low bits of the same conversion.
    EXPECT_EQ(ReadMember<short>("70000", 0), static_cast<short>(70000 & 0xFFFF));
    EXPECT_EQ(ReadMember<signed char>("300", 0), static_cast<signed char>(300 & 0xFF));
}

TEST(JSONReadTransfer, UnsignedIntegersAndBooleanBytesConvert)
{
    const uint32_t boolean = JSONTransferFlags::ByteIsBoolean;
    struct Case
    {
        const char* json;
        uint32_t metaFlags;
        unsigned expected;
    };
    static const Case byteCases[] = {
        // a byte flagged as a boolean takes booleans and their texts
        {"true", boolean, 1},
        {"false", boolean, 0},
        {"\"TRUE\"", boolean, 1},
        {"\"False\"", boolean, 0},
        {"2", boolean, 2},
        // unflagged, booleans are 0 and "true" is just text
        {"true", 0, 0},
        {"\"true\"", 0, 0},
        {"\"17\"", 0, 17},
        {"256", 0, 0},
        {"-1", 0, 0},
        {"2.7", 0, 2},
    };
    for (const Case& c : byteCases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReadMember<unsigned char>(c.json, 99, c.metaFlags), c.expected);
    }
    // 16- and 32-bit values ignore boolean nodes even when flagged.
    EXPECT_EQ(ReadMember<unsigned short>("true", 9, boolean), 0);
    EXPECT_EQ(ReadMember<unsigned short>("\"true\"", 9, boolean), 1);
    EXPECT_EQ(ReadMember<unsigned short>("65537", 9), 1);
    EXPECT_EQ(ReadMember<unsigned int>("4294967295", 9), 4294967295u);
    EXPECT_EQ(ReadMember<unsigned int>("5000000000", 9), 4294967295u);
    EXPECT_EQ(ReadMember<unsigned int>("-5", 9), 0u);
    EXPECT_EQ(ReadMember<unsigned int>("{}", 9), 0u);
}

TEST(JSONReadTransfer, SixtyFourBitIntegersConvert)
{
    const uint32_t hex = JSONTransferFlags::Int64AsHexString;
    struct Case
    {
        const char* json;
        uint32_t metaFlags;
        int64_t expectedSigned;
        uint64_t expectedUnsigned;
    };
    static const Case cases[] = {
        {"5000000000", 0, 5000000000, 5000000000u},
        {"-3", 0, -3, static_cast<uint64_t>(-3)},
        // written with a point, so held as a double: truncated to 32 bits
        {"5000000000.0", 0, 4294967295, 4294967295u},
        // beyond signed 64 bits: only the unsigned type takes it as it is
        {"18446744073709551615", 0, 4294967295, 18446744073709551615u},
        {"\"-12\"", 0, -12, static_cast<uint64_t>(-12)},
        // null and other kinds keep the value
        {"null", 0, 77, 77},
        {"true", 0, 77, 77},
        // 16 hex digits, bytes in text order
        {"\"0100000000000000\"", hex, 1, 1},
        {"\"ffffffffffffffffXY\"", hex, -1, 18446744073709551615u},
        // not 16 hex digits: kept
        {"\"01000000\"", hex, 77, 77},
        {"\"01000000000000zz\"", hex, 77, 77},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReadMember<int64_t>(c.json, 77, c.metaFlags), c.expectedSigned);
        EXPECT_EQ(ReadMember<uint64_t>(c.json, 77, c.metaFlags), c.expectedUnsigned);
    }
}

TEST(JSONReadTransfer, FloatsDoublesAndBooleansConvert)
{
    EXPECT_EQ(ReadMember<float>("1.5", 9), 1.5f);
    EXPECT_EQ(ReadMember<float>("7", 9), 7.0f);
    EXPECT_EQ(ReadMember<float>("\"2.5\"", 9), 2.5f);
    EXPECT_EQ(ReadMember<float>("true", 9), 0.0f);
    EXPECT_EQ(ReadMember<double>("0.1", 9), 0.1);
    EXPECT_EQ(ReadMember<double>("\"2.5\"", 9), 2.5);
    // text has no exponent and float precision
    EXPECT_EQ(ReadMember<double>("\"1e3\"", 9), 1.0);
    EXPECT_EQ(ReadMember<double>("\"0.1\"", 9), static_cast<double>(0.1f));
    EXPECT_EQ(ReadMember<double>("null", 9), 0.0);

    struct Case
    {
        const char* json;
        bool expected;
    };
    static const Case boolCases[] = {
        {"true", true}, {"false", false}, {"\"TRUE\"", true}, {"\"yes\"", false},
        {"0.5", true},  {"0", false},     {"null", false},    {"[]", false},
    };
    for (const Case& c : boolCases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ReadMember<bool>(c.json, !c.expected), c.expected);
    }
}

TEST(JSONReadTransfer, StringsConvert)
{
    struct Case
    {
        const char* json;
        const char* expected;
    };
    static const Case cases[] = {
        {"\"text\"", "text"},
        // cut at an embedded NUL
        {"\"a\\u0000b\"", "a"},
        {"false", "false"},
        {"true", "true"},
        // integers by their first class, other numbers with six decimals
        {"1", "1"},
        {"-3", "-3"},
        {"3000000000", "3000000000"},
        {"-5000000000", "-5000000000"},
        {"18446744073709551615", "18446744073709551615"},
        {"1.5", "1.500000"},
        {"null", ""},
        {"{}", ""},
        {"[1]", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_STREQ(ReadMember<core::string>(c.json, core::string("old")).c_str(), c.expected);
    }
}

// ---------------------------------------------------------------- the field protocol

TEST(JSONReadTransfer, MissingMembersKeepTheirValue)
{
    bool didRead = true;
    JSONReadTransfer reader("{\"a\":1,\"a\":2,\"n\":null,\"s\":5}", 0, kMemTempAlloc);
    int value = 42;
    reader.Transfer(value, "missing");
    EXPECT_EQ(value, 42);
    EXPECT_FALSE(reader.DidReadLastField());

    // a member holding null is found, and read as null
    reader.Transfer(value, "n");
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(reader.DidReadLastField());

    // duplicate names: the first one
    reader.Transfer(value, "a");
    EXPECT_EQ(value, 1);

    // a structure given as a number: its members read nothing
    Vector3Like v{4, 5, 6};
    reader.Transfer(v, "s");
    EXPECT_EQ(v.x, 4);
    EXPECT_EQ(v.z, 6);
    EXPECT_TRUE(reader.DidReadLastField());

    EXPECT_EQ(ReadMember<int64_t>("null", 5, 0, &didRead), 5);
    EXPECT_TRUE(didRead);
    // every read leaves the cursor where it was
    EXPECT_EQ(reader.GetCurrentNode(), &reader.GetDocument());
    EXPECT_EQ(reader.GetCurrentTypeName(), nullptr);
    EXPECT_EQ(reader.GetCurrentMetaFlags(), 0u);
}

// Lookups that follow the members' order start where the last one ended;
// whatever order they come in, a name still reads its first member.
TEST(JSONReadTransfer, LookupsInAnyOrderReadTheFirstMemberOfTheName)
{
    const char* const text = "{\"a\":1,\"b\":2,\"a\":3,\"c\":4,\"b\":5,\"d\":6}";
    static const struct
    {
        const char* names[6];
        int expected[6];
    } kCases[] = {
        {{"a", "b", "c", "d"}, {1, 2, 4, 6}},
        {{"a", "b", "a", "c", "b", "d"}, {1, 2, 1, 4, 2, 6}},
        {{"d", "c", "b", "a"}, {6, 4, 2, 1}},
        {{"b", "a", "missing", "c", "a"}, {2, 1, -1, 4, 1}},
        {{"c", "d", "a", "b"}, {4, 6, 1, 2}},
    };
    for (const auto& c : kCases)
    {
        JSONReadTransfer reader(text, 0, kMemTempAlloc);
        for (int i = 0; i < 6 && c.names[i] != nullptr; ++i)
        {
            SCOPED_TRACE(c.names[i]);
            int value = -1;
            reader.Transfer(value, c.names[i]);
            EXPECT_EQ(value, c.expected[i]);
        }
    }
    // Each element of an array of structures is searched from its first member.
    JSONReadTransfer list("{\"l\":[{\"x\":1,\"y\":2,\"z\":3},{\"z\":6,\"x\":4,\"y\":5}]}", 0, kMemTempAlloc);
    dynamic_array<Vector3Like> vectors;
    list.Transfer(vectors, "l");
    ASSERT_EQ(vectors.size(), 2u);
    EXPECT_EQ(vectors[0].x + vectors[0].y * 10 + vectors[0].z * 100, 321);
    EXPECT_EQ(vectors[1].x + vectors[1].y * 10 + vectors[1].z * 100, 654);
}

TEST(JSONReadTransfer, OmittableFieldsAreSkippedOnlyUnderTheOption)
{
    const char* text = "{\"v\":3}";
    int value = 0;
    JSONReadTransfer skipping(text, JSONTransferFlags::OmitFlaggedFields, kMemTempAlloc);
    skipping.Transfer(value, "v", JSONTransferFlags::OmittableField);
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(skipping.DidReadLastField());
    skipping.Transfer(value, "v");
    EXPECT_EQ(value, 3);

    value = 0;
    JSONReadTransfer reading(text, 0, kMemTempAlloc);
    reading.Transfer(value, "v", JSONTransferFlags::OmittableField);
    EXPECT_EQ(value, 3);
}

TEST(JSONReadTransfer, FormerFieldNamesAreFound)
{
    SerializedFieldRenames::Add("JsonReaderRenameTest", "velocity", "speed");

    struct Case
    {
        const char* text;
        int speed;
    };
    static const Case cases[] = {
        {"{\"r\":{\"velocity\":5}}", 5},
        // the current name wins
        {"{\"r\":{\"velocity\":5,\"speed\":6}}", 6},
        {"{\"r\":{\"speed\":6,\"velocity\":5}}", 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        JSONReadTransfer reader(c.text, 0, kMemTempAlloc);
        RenamedFields r;
        reader.Transfer(r, "r");
        EXPECT_EQ(r.speed, c.speed);
    }

    // The reader's own registry is asked before the global one.
    SerializedFieldRenames local;
    local.Insert("JsonReaderRenameTest", "cap", "limit");
    JSONReadTransfer reader("{\"r\":{\"velocity\":1,\"cap\":2}}", 0, kMemTempAlloc);
    reader.SetFieldRenames(&local);
    RenamedFields r;
    reader.Transfer(r, "r");
    EXPECT_EQ(r.speed, 1);
    EXPECT_EQ(r.limit, 2);

    // Without a type name (the root) there is no rename lookup.
    JSONReadTransfer root("{\"velocity\":5}", 0, kMemTempAlloc);
    int speed = -1;
    root.Transfer(speed, "speed");
    EXPECT_EQ(speed, -1);
}

TEST(JSONReadTransfer, DataVersionComesFromSerializedVersion)
{
    struct Case
    {
        const char* member;
        int32_t version;
    };
    static const Case cases[] = {
        {"\"serializedVersion\":\"2\",", 2},
        {"\"serializedVersion\":2,", 2},
        {"\"serializedVersion\":2.9,", 2},
        {"\"serializedVersion\":-4.0,", 0},
        {"\"serializedVersion\":true,", 0},
        {"", 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.member);
        std::string text = std::string("{\"r\":{") + c.member + "\"speed\":1}}";
        JSONReadTransfer reader(text.c_str(), 0, kMemTempAlloc);
        RenamedFields r;
        reader.Transfer(r, "r");
        EXPECT_EQ(r.storedVersion, c.version);
        EXPECT_EQ(r.speed, 1);
    }
}

TEST(JSONReadTransfer, EachArrayElementHasItsOwnDataVersion)
{
    JSONReadTransfer reader("{\"rs\":[{\"serializedVersion\":\"3\",\"speed\":1},{\"speed\":2},"
                            "{\"serializedVersion\":2,\"speed\":3}]}",
                            0, kMemTempAlloc);
    dynamic_array<RenamedFields> rs(kMemTempAlloc);
    reader.Transfer(rs, "rs");
    ASSERT_EQ(rs.size(), 3u);
    EXPECT_EQ(rs[0].storedVersion, 3);
    EXPECT_EQ(rs[1].storedVersion, 1);
    EXPECT_EQ(rs[2].storedVersion, 2);
    EXPECT_EQ(rs[2].speed, 3);
}

// ---------------------------------------------------------------- arrays

TEST(JSONReadTransfer, ArraysAreSizedToTheirNode)
{
    JSONReadTransfer reader("{\"floats\":[1,2.5,\"3\"],\"points\":[{\"x\":1}],\"nested\":[[1],[],[2,3]],"
                            "\"flags\":[true,false,\"TRUE\"],\"names\":[\"a\",1,null],\"none\":null,\"five\":5}",
                            0, kMemTempAlloc);

    dynamic_array<float> floats(kMemTempAlloc);
    reader.Transfer(floats, "floats");
    ASSERT_EQ(floats.size(), 3u);
    EXPECT_EQ(floats[1], 2.5f);
    EXPECT_EQ(floats[2], 3.0f);

    // elements that lack a member start zeroed
    dynamic_array<Vector3Like> points(kMemTempAlloc);
    reader.Transfer(points, "points");
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 1.0f);
    EXPECT_EQ(points[0].y, 0.0f);
    EXPECT_EQ(points[0].z, 0.0f);

    dynamic_array<dynamic_array<int>> nested(kMemTempAlloc);
    reader.Transfer(nested, "nested");
    ASSERT_EQ(nested.size(), 3u);
    EXPECT_EQ(nested[0].size(), 1u);
    EXPECT_EQ(nested[1].size(), 0u);
    ASSERT_EQ(nested[2].size(), 2u);
    EXPECT_EQ(nested[2][1], 3);

    // elements read with the array's meta flags
    dynamic_array<unsigned char> flags(kMemTempAlloc);
    reader.Transfer(flags, "flags", JSONTransferFlags::ByteIsBoolean);
    ASSERT_EQ(flags.size(), 3u);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 1);

    dynamic_array<core::string> names(kMemTempAlloc);
    reader.Transfer(names, "names");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_STREQ(names[1].c_str(), "1");
    EXPECT_STREQ(names[2].c_str(), "");

    dynamic_array<int> emptied(3, 7, kMemTempAlloc);
    reader.Transfer(emptied, "none");
    EXPECT_TRUE(emptied.empty());
    EXPECT_TRUE(reader.DidReadLastField());

    // a number where an array belongs: one error, the array unchanged
    LogCapture log;
    dynamic_array<int> kept(2, 7, kMemTempAlloc);
    reader.Transfer(kept, "five");
    EXPECT_EQ(log.Count("Unexpected node type."), 1u);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(kept.size(), 2u);
    EXPECT_TRUE(reader.DidReadLastField());
}

TEST(JSONReadTransfer, NamelessLookupsWalkAnArrayAndStopAtItsEnd)
{
    JSONReadTransfer reader("[10,20]", 0, kMemTempAlloc);
    const JSONValue* root = reader.GetCurrentNode();
    const JSONValue* first = reader.FindChild(root, nullptr);
    const JSONValue* second = reader.FindChild(root, "ignored");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->GetInt(), 10);
    EXPECT_EQ(second->GetInt(), 20);
    // past the last element: nothing, rather than a read beyond the array
    EXPECT_EQ(reader.FindChild(root, nullptr), nullptr);

    int value = 5;
    reader.Transfer(value, nullptr);
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(reader.DidReadLastField());
    EXPECT_EQ(reader.FindChild(nullptr, "x"), nullptr);
}
