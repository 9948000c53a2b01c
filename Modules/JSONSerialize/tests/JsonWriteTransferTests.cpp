#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Modules/JSONSerialize/JSONReadTransfer.h"
#include "Modules/JSONSerialize/JSONTransferFlags.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogCapture.h"
#include "serialize/TransferUtility.h"

namespace
{
std::string Render(const JsonWriteTransfer& writer, uint32_t options = JsonWriteTransfer::kOutputCompact)
{
    core::string text;
    writer.OutputToString(text, options);
    return std::string(text.c_str(), text.size());
}

template<class T>
std::string RenderMember(T value, uint32_t metaFlags = 0)
{
    JsonWriteTransfer writer(0);
    writer.Transfer(value, "v", metaFlags);
    return Render(writer);
}

struct Point
{
    float x = 0, y = 0;
    static const char* GetTypeString() { return "Vector2f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(x);
        TRANSFER(y);
    }
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

// One field of every kind the transfers know.
struct Settings
{
    int count = 0;
    short offset = 0;
    signed char delta = 0;
    unsigned char level = 0;
    unsigned char enabled = 0; // a boolean byte
    unsigned short glyph = 0;
    unsigned int mask = 0;
    int64_t big = 0;
    uint64_t id = 0; // as hex text
    float ratio = 0;
    double precise = 0;
    bool visible = false;
    core::string title;
    Point anchor;
    dynamic_array<float> weights;
    dynamic_array<Point> path;
    dynamic_array<core::string> tags;
    dynamic_array<int> empty;

    static const char* GetTypeString() { return "Settings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(count);
        TRANSFER(offset);
        TRANSFER(delta);
        TRANSFER(level);
        transfer.Transfer(enabled, "enabled", JSONTransferFlags::ByteIsBoolean);
        TRANSFER(glyph);
        TRANSFER(mask);
        TRANSFER(big);
        transfer.Transfer(id, "id", JSONTransferFlags::Int64AsHexString);
        TRANSFER(ratio);
        TRANSFER(precise);
        TRANSFER(visible);
        TRANSFER(title);
        TRANSFER(anchor);
        TRANSFER(weights);
        TRANSFER(path);
        TRANSFER(tags);
        TRANSFER(empty);
    }
};

bool operator==(const Settings& a, const Settings& b)
{
    auto sameStrings = [](const dynamic_array<core::string>& x, const dynamic_array<core::string>& y) {
        if (x.size() != y.size())
            return false;
        for (size_t i = 0; i < x.size(); ++i)
        {
            if (!(x[i] == y[i]))
                return false;
        }
        return true;
    };
    return a.count == b.count && a.offset == b.offset && a.delta == b.delta && a.level == b.level &&
           a.enabled == b.enabled && a.glyph == b.glyph && a.mask == b.mask && a.big == b.big && a.id == b.id &&
           a.ratio == b.ratio && a.precise == b.precise && a.visible == b.visible && a.title == b.title &&
           a.anchor == b.anchor && a.weights.size() == b.weights.size() &&
           std::equal(a.weights.begin(), a.weights.end(), b.weights.begin()) && a.path.size() == b.path.size() &&
           std::equal(a.path.begin(), a.path.end(), b.path.begin()) && sameStrings(a.tags, b.tags) &&
           a.empty.size() == b.empty.size();
}

std::ostream& operator<<(std::ostream& os, const Settings& s)
{
    return os << "Settings{count=" << s.count << " big=" << s.big << " id=" << s.id << " ratio=" << s.ratio
              << " precise=" << s.precise << " title=" << s.title.c_str() << " weights=" << s.weights.size()
              << " path=" << s.path.size() << " tags=" << s.tags.size() << "}";
}

struct Record
{
    Point where{1, 2};
    dynamic_array<int> none;
    dynamic_array<int> some{4, 5};
    static const char* GetTypeString() { return "Record"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(where);
        TRANSFER(none);
        TRANSFER(some);
    }
};

Settings MakeSettings()
{
    Settings s;
    s.count = -123456;
    s.offset = -300;
    s.delta = -7;
    s.level = 200;
    s.enabled = 1;
    s.glyph = 0x263A;
    s.mask = 0xFFFFFFFFu;
    s.big = -5000000000;
    s.id = 0x0123456789ABCDEFull;
    s.ratio = 0.1f;
    s.precise = 1.0 / 3.0;
    s.visible = true;
    s.title = "tab\t \"quoted\" back\\slash / caf\xC3\xA9";
    s.anchor = Point{1.5f, -2.25f};
    s.weights.push_back(0.5f);
    s.weights.push_back(-1e-7f);
    s.weights.push_back(3e20f);
    s.path.push_back(Point{1, 2});
    s.path.push_back(Point{3, 4});
    s.tags.push_back(core::string("a"));
    s.tags.push_back(core::string(""));
    return s;
}
}

TEST(JsonWriteTransfer, NothingWrittenRendersAsAnEmptyObject)
{
    JsonWriteTransfer writer(0);
    EXPECT_EQ(Render(writer, JsonWriteTransfer::kOutputCompact), "{}");
    EXPECT_EQ(Render(writer, JsonWriteTransfer::kOutputIndented), "{}");
}

TEST(JsonWriteTransfer, NumbersRenderInTheirShortestForm)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double value;
        const char* expected;
    };
    static const Case doubles[] = {
        {0.1, "0.1"},
        // integral values get ".0"; up to 21 integral digits stay plain
        {100.0, "100.0"},
        {1e20, "100000000000000000000.0"},
        {1e21, "1e21"},
        // below 1: plain while the first digit is among the first six
        {0.000001, "0.000001"},
        {0.0000001, "1e-7"},
        {1.5e-10, "1.5e-10"},
        {-2.5, "-2.5"},
        {0.0, "0.0"},
        {-0.0, "0.0"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"},
        {inf, "Infinity"},
        {-inf, "-Infinity"},
    };
    for (const Case& c : doubles)
    {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(RenderMember(c.value), std::string("{\"v\":") + c.expected + "}");
    }
    // floats are widened first
    EXPECT_EQ(RenderMember(0.1f), "{\"v\":0.10000000149011612}");
}

TEST(JsonWriteTransfer, PrimitivesEncodeAsTheirTableSays)
{
    const uint32_t hex = JSONTransferFlags::Int64AsHexString;
    const uint32_t boolean = JSONTransferFlags::ByteIsBoolean;
    EXPECT_EQ(RenderMember<int64_t>(1, hex), "{\"v\":\"0100000000000000\"}");
    EXPECT_EQ(RenderMember<uint64_t>(0x0123456789ABCDEFull, hex), "{\"v\":\"efcdab8967452301\"}");
    EXPECT_EQ(RenderMember<int64_t>(1), "{\"v\":1}");
    EXPECT_EQ(RenderMember<int64_t>(-5000000000), "{\"v\":-5000000000}");
    EXPECT_EQ(RenderMember<uint64_t>(18446744073709551615u), "{\"v\":18446744073709551615}");
    EXPECT_EQ(RenderMember<unsigned char>(2, boolean), "{\"v\":true}");
    EXPECT_EQ(RenderMember<unsigned char>(0, boolean), "{\"v\":false}");
    EXPECT_EQ(RenderMember<unsigned char>(2), "{\"v\":2}");
    EXPECT_EQ(RenderMember<signed char>(-2), "{\"v\":-2}");
    EXPECT_EQ(RenderMember<unsigned int>(4294967295u), "{\"v\":4294967295}");
    EXPECT_EQ(RenderMember(true), "{\"v\":true}");

    struct Case
    {
        std::string text;
        const char* expected;
    };
    static const Case strings[] = {
        // quote, backslash and the named control characters
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"\b\t\n\f\r", "\"\\b\\t\\n\\f\\r\""},
        // other control bytes as \u00XX, uppercase
        {"\x01\x1F", "\"\\u0001\\u001F\""},
        // the slash and bytes from 0x80 up are copied
        {"a/b caf\xC3\xA9", "\"a/b caf\xC3\xA9\""},
        // an embedded NUL ends the text
        {std::string("cut\0here", 8), "\"cut\""},
    };
    for (const Case& c : strings)
    {
        SCOPED_TRACE(c.expected);
        core::string value(c.text.data(), c.text.size());
        EXPECT_EQ(RenderMember(value), std::string("{\"v\":") + c.expected + "}");
    }
}

TEST(JsonWriteTransfer, OmittableFieldsAreLeftOutOnlyUnderTheOption)
{
    int value = 3;
    JsonWriteTransfer omitting(JSONTransferFlags::OmitFlaggedFields);
    omitting.Transfer(value, "flagged", JSONTransferFlags::OmittableField);
    omitting.Transfer(value, "plain");
    EXPECT_EQ(Render(omitting), "{\"plain\":3}");

    JsonWriteTransfer keeping(0);
    keeping.Transfer(value, "flagged", JSONTransferFlags::OmittableField);
    EXPECT_EQ(Render(keeping), "{\"flagged\":3}");
}

TEST(JsonWriteTransfer, IndentedOutputPutsEachItemOnItsOwnLine)
{
    Record record;
    JsonWriteTransfer writer(0);
    writer.Transfer(record, "record");

    EXPECT_EQ(Render(writer),
              "{\"record\":{\"serializedVersion\":\"2\",\"where\":{\"x\":1.0,\"y\":2.0},\"none\":[],\"some\":[4,5]}}");
    EXPECT_EQ(Render(writer, JsonWriteTransfer::kOutputIndented), "{\n"
                                                                  "    \"record\": {\n"
                                                                  "        \"serializedVersion\": \"2\",\n"
                                                                  "        \"where\": {\n"
                                                                  "            \"x\": 1.0,\n"
                                                                  "            \"y\": 2.0\n"
                                                                  "        },\n"
                                                                  "        \"none\": [],\n"
                                                                  "        \"some\": [\n"
                                                                  "            4,\n"
                                                                  "            5\n"
                                                                  "        ]\n"
                                                                  "    }\n"
                                                                  "}");
}

TEST(JsonWriteTransfer, AFieldUnderANodeThatIsNoContainerIsDropped)
{
    // A value writer that made its node a string and then writes a member.
    struct Odd
    {
        static const char* GetTypeString() { return "Odd"; }
        void Transfer(JsonWriteTransfer& transfer)
        {
            transfer.SetCurrentString("text");
            int inner = 1;
            transfer.Transfer(inner, "inner");
        }
    } odd;
    LogCapture log;
    JsonWriteTransfer writer(0);
    writer.Transfer(odd, "odd");
    int after = 2;
    writer.Transfer(after, "after");
    EXPECT_EQ(log.Count("Unexpected node type."), 1u);
    EXPECT_EQ(log.Count(), 1u);
    EXPECT_EQ(Render(writer), "{\"odd\":\"text\",\"after\":2}");
}

TEST(JsonWriteTransfer, DocumentsRoundTripThroughTheReader)
{
    const Settings original = MakeSettings();
    for (uint32_t options : {JsonWriteTransfer::kOutputCompact, JsonWriteTransfer::kOutputIndented})
    {
        SCOPED_TRACE(options);
        JsonWriteTransfer writer(0);
        Settings toWrite = original;
        writer.Transfer(toWrite, "settings");
        std::string text = Render(writer, options);

        JSONReadTransfer reader(text.c_str(), 0, kMemTempAlloc);
        ASSERT_EQ(reader.GetParseError(), 0) << text;
        Settings read;
        read.empty.push_back(9); // emptied by the read
        reader.Transfer(read, "settings");
        EXPECT_TRUE(reader.DidReadLastField());
        EXPECT_EQ(read, original) << text;

        // Rendering again gives the same text: it does not change the document.
        EXPECT_EQ(Render(writer, options), text);
    }
}
