// Wire types and the channel cipher, as tables: the byte forms of the
// packet reader and writer, and PayloadCipher's AES, padding, XOR and text
// helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/net/NetConfig.h"
#include "game/net/NetworkManager.h"
#include "game/net/PacketReader.h"
#include "game/net/PacketWriter.h"
#include "game/net/PayloadCipher.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using Bytes = std::vector<uint8_t>;

sys::String* U16(const std::u16string& text)
{
    return sys::String::New(text.data(), static_cast<int32_t>(text.size()));
}

Bytes Written(game::PacketWriter& writer)
{
    const game::NetStream* stream = writer.get_Stream();
    return Bytes(stream->Data(), stream->Data() + stream->get_Position());
}

std::string Raised(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const sys::ScriptException& e)
    {
        return e.Get()->GetClass()->name;
    }
    return "";
}

class WireTest : public testing::Test
{
protected:
    void SetUp() override { scriptapitests::StartScriptingApi(); }
};

TEST_F(WireTest, WriterByteForms)
{
    const struct
    {
        const char* name;
        std::function<void(game::PacketWriter&)> write;
        Bytes bytes;
    } kRows[] = {
        {"wstr abc", [](auto& w) { w.WriteString(U16(u"abc")); }, {6, 0, 'a', 0, 'b', 0, 'c', 0}},
        {"astr abc", [](auto& w) { w.WriteAsciiString(U16(u"abc")); }, {3, 0, 'a', 'b', 'c'}},
        {"empty wstr", [](auto& w) { w.WriteString(U16(u"")); }, {0, 0}},
        {"empty astr", [](auto& w) { w.WriteAsciiString(U16(u"")); }, {0, 0}},
        {"astr e-acute", [](auto& w) { w.WriteAsciiString(U16(u"\u00E9")); }, {1, 0, 0x3F}},
        {"wstr outside the BMP", [](auto& w) { w.WriteString(U16(u"\U0001F600")); }, {4, 0, 0x3D, 0xD8, 0x00, 0xDE}},
        {"bool", [](auto& w) { w.WriteBool(true); w.WriteBool(false); }, {1, 0}},
        {"byte keeps the low bits", [](auto& w) { w.WriteByte(0x1FF); }, {0xFF}},
        {"i16 -2", [](auto& w) { w.WriteInt16(-2); }, {0xFE, 0xFF}},
        {"i32", [](auto& w) { w.WriteInt32(0x01020304); }, {4, 3, 2, 1}},
        {"i64 -1", [](auto& w) { w.WriteInt64(-1); }, Bytes(8, 0xFF)},
        {"f32 1.0", [](auto& w) { w.WriteFloat(1.0f); }, {0, 0, 0x80, 0x3F}},
        {"f64 2.25", [](auto& w) { w.WriteDouble(2.25); }, {0, 0, 0, 0, 0, 0, 2, 0x40}},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        game::PacketWriter writer(64);
        row.write(writer);
        EXPECT_EQ(row.bytes, Written(writer));
    }
}

TEST_F(WireTest, ReaderByteForms)
{
    const Bytes body = {6, 0, 'a', 0, 'b', 0, 'c', 0, 3, 0, 'x', 0x80, 'z', 2, 1, 0xFE, 0xFF, 4, 3, 2, 1, 0, 0};
    game::PacketReader reader(body.data(), body.size());
    EXPECT_EQ(0, reader.get_MessageId());
    EXPECT_EQ(-1, reader.get_Channel());
    EXPECT_EQ(std::u16string(u"abc"), std::u16string(reader.ReadString()->Chars()));
    EXPECT_EQ(std::u16string(u"x?z"), std::u16string(reader.ReadAsciiString()->Chars()));
    // 02 is true for bool, false for flag; 01 is true for both.
    game::PacketReader flags(body.data() + 13, 2);
    EXPECT_TRUE(flags.ReadBool());
    EXPECT_TRUE(flags.ReadFlag());
    game::PacketReader flag2(body.data() + 13, 1);
    EXPECT_FALSE(flag2.ReadFlag());
    reader.ReadBytes(2);
    EXPECT_EQ(-2, reader.ReadInt16());
    EXPECT_EQ(0x01020304, reader.ReadInt32());
    EXPECT_EQ(0, reader.ReadUInt16());
    EXPECT_TRUE(reader.IsAtEnd());
    EXPECT_EQ("EndOfStreamException", Raised([&] { reader.ReadByte(); }));
    // Bytes: fewer when the body ends first.
    game::PacketReader shortBody(body.data(), 3);
    EXPECT_EQ(3u, shortBody.ReadBytes(10).size());

    const Bytes three = {1, 2, 3};
    game::PacketReader small(three.data(), three.size());
    EXPECT_EQ("EndOfStreamException", Raised([&] { small.ReadInt32(); }));
    // A text count beyond the body; an odd wstr count keeps what it can.
    const Bytes overlong = {9, 0, 'a', 0};
    game::PacketReader text(overlong.data(), overlong.size());
    EXPECT_EQ("EndOfStreamException", Raised([&] { text.ReadString(); }));
    const Bytes odd = {3, 0, 'a', 0, 'b'};
    game::PacketReader oddText(odd.data(), odd.size());
    sys::String* read = oddText.ReadString();
    ASSERT_EQ(2, read->Length());
    EXPECT_EQ(u'a', read->Chars()[0]);
    EXPECT_EQ(u'\uFFFD', read->Chars()[1]);
    EXPECT_TRUE(oddText.IsAtEnd());
}

TEST_F(WireTest, FixedStringsGuidsDatesAndSlots)
{
    const Bytes fixed = {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0};
    game::PacketReader reader(fixed.data(), fixed.size());
    EXPECT_EQ(std::u16string(u"ab"), std::u16string(reader.ReadFixedString(10)->Chars()));
    sys::Ref<sys::String> spaced = U16(u"  x y \0z");
    EXPECT_EQ(std::u16string(u"x y"), std::u16string(game::PacketReader::TrimAtNul(spaced.Get())->Chars()));

    game::NetGuid guid;
    for (int i = 0; i < 16; ++i)
        guid.bytes[i] = static_cast<uint8_t>(i);
    game::PacketWriter writer(32);
    writer.WriteGuid(guid);
    const Bytes written = Written(writer);
    game::PacketReader guidReader(written.data(), written.size());
    EXPECT_EQ(0, std::memcmp(guid.bytes, guidReader.ReadGuid().bytes, 16));

    // Dates: inside the range, outside it and NaN.
    const struct
    {
        double value;
        bool valid;
    } kDates[] = {{45658.5, true},
                  {-657434.9, true},
                  {2958465.9, true},
                  {-657435.0, false},
                  {2958466.0, false},
                  {std::numeric_limits<double>::quiet_NaN(), false}};
    for (const auto& row : kDates)
    {
        SCOPED_TRACE(row.value);
        game::PacketWriter date(8);
        date.WriteDouble(row.value);
        const Bytes bytes = Written(date);
        game::PacketReader dateReader(bytes.data(), bytes.size());
        EXPECT_EQ(row.valid ? "" : "ArgumentOutOfRangeException", Raised([&] { dateReader.ReadDate(); }));
    }
    const Bytes slots = {2, 3};
    game::PacketReader slotReader(slots.data(), slots.size());
    EXPECT_EQ(2, slotReader.ReadSlot(3));
    EXPECT_EQ("ArgumentOutOfRangeException", Raised([&] { slotReader.ReadSlot(3); }));
}

TEST_F(WireTest, OverlongAndNullTextsRaiseBeforeWriting)
{
    const struct
    {
        const char* name;
        size_t units;
        bool wide;
        const char* raised;
    } kRows[] = {{"wstr 32767", 32767, true, ""},
                 {"wstr 32768", 32768, true, "ArgumentOutOfRangeException"},
                 {"astr 65535", 65535, false, ""},
                 {"astr 65536", 65536, false, "ArgumentOutOfRangeException"}};
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        game::PacketWriter writer(16);
        writer.WriteByte(7);
        sys::Ref<sys::String> text = U16(std::u16string(row.units, u'x'));
        EXPECT_EQ(row.raised, Raised([&] {
                      if (row.wide)
                          writer.WriteString(text.Get());
                      else
                          writer.WriteAsciiString(text.Get());
                  }));
        if (row.raised[0] != '\0')
        {
            EXPECT_EQ(1u, writer.get_Stream()->get_Position());
        }
    }
    game::PacketWriter writer(16);
    EXPECT_EQ("ArgumentNullException", Raised([&] { writer.WriteString(nullptr); }));
    EXPECT_EQ("ArgumentNullException", Raised([&] { writer.WriteAsciiString(nullptr); }));
    EXPECT_EQ(0u, writer.get_Stream()->get_Position());
    // A writer of its own stream has no manager: it cannot be sent.
    EXPECT_FALSE(writer.SendOnChannel1(0));
}

Bytes Hex(const char* text)
{
    game::NetBytes bytes = game::PayloadCipher::HexToBytes(text);
    return Bytes(bytes.begin(), bytes.end());
}

TEST_F(WireTest, CipherTables)
{
    // FIPS-197 C.1 through Encrypt: the first block is the vector's.
    game::PayloadCipher fips("0123456789abcdef", "iv");
    EXPECT_EQ(0, std::memcmp("0123456789abcdef", fips.get_Key(), 16));
    // FIPS-197 C.1: the first block is the vector's, the second the padding.
    const Bytes nistKey = Hex("000102030405060708090a0b0c0d0e0f");
    game::PayloadCipher nist(nistKey.data());
    const Bytes plainBlock = Hex("00112233445566778899aabbccddeeff");
    const game::NetBytes sealedBlock = nist.Encrypt(plainBlock.data(), 16);
    ASSERT_EQ(32u, sealedBlock.size());
    EXPECT_EQ(Hex("69c4e0d86a7b0430d8cdb78070b4c55a"), Bytes(sealedBlock.begin(), sealedBlock.begin() + 16));

    const struct
    {
        size_t plain;
        size_t sealed;
    } kSizes[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {300, 304}};
    // A fixed key: a corrupted block deciphers to the same bytes every run.
    const uint8_t fixedKey[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
    game::PayloadCipher cipher(fixedKey);
    for (const auto& row : kSizes)
    {
        SCOPED_TRACE(row.plain);
        Bytes plain(row.plain);
        for (size_t i = 0; i < plain.size(); ++i)
            plain[i] = static_cast<uint8_t>(i * 13);
        const game::NetBytes sealed = cipher.Encrypt(plain.data(), plain.size());
        EXPECT_EQ(row.sealed, sealed.size());
        const game::NetBytes back = cipher.Decrypt(sealed.data(), sealed.size());
        EXPECT_EQ(plain, Bytes(back.begin(), back.end()));
    }
    // Refusals: lengths and paddings.
    const game::NetBytes sealed = cipher.Encrypt(reinterpret_cast<const uint8_t*>("abc"), 3);
    Bytes broken(sealed.begin(), sealed.end());
    broken[15] ^= 0x55;
    for (const Bytes& bad : {Bytes{}, Bytes(15, 1), Bytes(17, 1), broken})
    {
        SCOPED_TRACE(bad.size());
        EXPECT_EQ("CryptographicException", Raised([&] { cipher.Decrypt(bad.data(), bad.size()); }));
    }
    // XOR: twice gives the input back; 201 is 201 and 257 is 1.
    const Bytes data = {0, 1, 0xFF};
    const game::NetBytes with201 = game::PayloadCipher::XorBytes(data.data(), 3, 201);
    EXPECT_EQ((Bytes{201, 200, 54}), Bytes(with201.begin(), with201.end()));
    const game::NetBytes once = game::PayloadCipher::XorBytes(data.data(), 3, 257);
    EXPECT_EQ((Bytes{1, 0, 0xFE}), Bytes(once.begin(), once.end()));
    const game::NetBytes twice = game::PayloadCipher::XorBytes(once.data(), 3, 257);
    EXPECT_EQ(data, Bytes(twice.begin(), twice.end()));

    // Text helpers: hex (odd length drops the last digit), Base64.
    EXPECT_EQ((Bytes{0xAB, 0x01}), Hex("ab01f"));
    EXPECT_EQ("FormatException", Raised([] { game::PayloadCipher::HexToBytes("zz"); }));
    EXPECT_EQ("0AFF", std::string(game::PayloadCipher::BytesToHex(Bytes{0x0A, 0xFF}.data(), 2).c_str()));
    const core::string hex = cipher.EncryptToHex(U16(u"secret"));
    EXPECT_EQ(32u, hex.size());
    EXPECT_EQ("CryptographicException", Raised([&] { cipher.DecryptFromBase64(U16(u"")); }));
    EXPECT_EQ("CryptographicException", Raised([&] { cipher.DecryptFromBase64(nullptr); }));
    EXPECT_EQ("FormatException", Raised([&] { cipher.DecryptFromBase64(U16(u"!!!!")); }));
    // A 16-byte text that is no cipher text of this key.
    EXPECT_EQ("CryptographicException", Raised([&] { cipher.DecryptFromBase64(U16(u"AAAAAAAAAAAAAAAAAAAAAA==")); }));
    EXPECT_EQ("CryptographicException", Raised([] { game::PayloadCipher("short", "iv"); }));
}

TEST_F(WireTest, TwoCiphersTwoKeys)
{
    game::PayloadCipher a, b;
    EXPECT_NE(0, std::memcmp(a.get_Key(), b.get_Key(), game::PayloadCipher::kKeySize));
}
} // namespace
