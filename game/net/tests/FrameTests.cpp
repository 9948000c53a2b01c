// Frames against the peer's own codec: lengths, checksums, sequences
// (kind 25 across the wrap), partial frames, and cutting in place.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include "game/net/NetChannel.h"
#include "game/net/NetFrame.h"
#include "game/net/NetworkManager.h"
#include "game/net/tests/LoopbackPeer.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

namespace
{
using loopback::Bytes;

class FrameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        channel.Open(1, AF_INET);
        channel.Start();
    }

    Bytes Frame(uint16_t id, int32_t kind, const Bytes& body)
    {
        game::SendItem item;
        item.kind = kind;
        item.messageId = id;
        item.body.assign(body.begin(), body.end());
        game::NetStream stream;
        const size_t length = channel.WritePayload(item, &stream, 0);
        return Bytes(stream.Data(), stream.Data() + length);
    }

    game::NetChannel channel;
};

TEST_F(FrameTest, WrittenFramesMatchThePeersCodec)
{
    const struct
    {
        int32_t kind;
        Bytes body;
        size_t length;
    } kRows[] = {{14, {0x41}, 9},
                 {14, {}, 8},
                 {25, {1, 2, 3}, 11},
                 {13, {}, 24},
                 {13, Bytes(15, 7), 24},
                 {13, Bytes(16, 7), 40},
                 {99, {5}, 9}};
    uint8_t sequence = 0;
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.kind);
        const Bytes written = Frame(7011, row.kind, row.body);
        ++sequence;
        EXPECT_EQ(row.length, written.size());
        EXPECT_EQ(row.length, static_cast<size_t>(written[0] | written[1] << 8));
        EXPECT_EQ(loopback::EncodeFrame(7011, static_cast<uint8_t>(row.kind), sequence, row.body, channel.GetKey()),
                  written);
    }
}

TEST_F(FrameTest, ChecksumAndSequenceWrap)
{
    const Bytes ff(300, 0xFF);
    const Bytes frame = Frame(1, 14, ff);
    EXPECT_EQ(0x2AD4, frame[4] | frame[5] << 8);

    // 199 more: the 200th carries 200, the 201st carries 1 (kind 25 XORs
    // with the 1 it carries).
    for (int i = 2; i <= 200; ++i)
        EXPECT_EQ(i, Frame(1, 14, {1})[3]);
    const Bytes wrapped = Frame(1, 25, {0x10, 0x20});
    EXPECT_EQ(1, wrapped[3]);
    EXPECT_EQ(0x11, wrapped[8]);
    EXPECT_EQ(0x21, wrapped[9]);
    // A new start counts from 1 again.
    channel.Start();
    EXPECT_EQ(1, Frame(1, 14, {1})[3]);
}

TEST_F(FrameTest, ReadingWaitsForWholeFramesAndChecksEach)
{
    game::NetFrameRead read;
    const Bytes nine = loopback::EncodeFrame(7012, 14, 1, {0x41}, channel.GetKey());
    // 0, 1 and 5 bytes of a 9-byte frame: wait, counter untouched.
    for (size_t held : {0u, 1u, 5u, 8u})
    {
        SCOPED_TRACE(held);
        EXPECT_EQ(game::NetFrameResult::kIncomplete, channel.ReadFrame(nine.data(), held, &read));
        EXPECT_EQ(0, channel.get_ReceiveSequence());
    }
    ASSERT_EQ(game::NetFrameResult::kDelivered, channel.ReadFrame(nine.data(), nine.size(), &read));
    EXPECT_EQ(7012, read.header.messageId);
    EXPECT_EQ(Bytes{0x41}, Bytes(read.body.begin(), read.body.end()));

    // Each row is the next frame on the wire (sequence 2, 3 ...).
    Bytes badSum = loopback::EncodeFrame(1, 14, 2, {1, 2}, channel.GetKey());
    badSum[4] ^= 1;
    Bytes badPad = loopback::EncodeFrame(1, 14, 5, Bytes(15, 3), channel.GetKey());
    badPad[2] = 13;
    const struct
    {
        const char* name;
        Bytes frame;
        game::NetFrameResult result;
    } kRows[] = {
        {"bad checksum", badSum, game::NetFrameResult::kBadChecksum},
        {"header only", loopback::EncodeFrame(1, 14, 3, {}, channel.GetKey()), game::NetFrameResult::kHeaderOnly},
        {"kind 13", loopback::EncodeFrame(1, 13, 4, {9, 9}, channel.GetKey()), game::NetFrameResult::kDelivered},
        {"kind 13, not deciphered", badPad, game::NetFrameResult::kUndecipherable},
        {"sequence 9 for 6", loopback::EncodeFrame(1, 14, 9, {1}, channel.GetKey()), game::NetFrameResult::kBadSequence},
        {"length 7", {7, 0, 14, 7, 0, 0, 1, 0}, game::NetFrameResult::kBadLength},
        {"length 0", {0, 0}, game::NetFrameResult::kBadLength},
    };
    for (const auto& row : kRows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.result, channel.ReadFrame(row.frame.data(), row.frame.size(), &read));
    }
}

TEST_F(FrameTest, CutFrameOverHeldBytes)
{
    game::NetFrameHeader header;
    const Bytes two = {9, 0};
    EXPECT_EQ(game::NetFrameCut::kNeedMore, game::CutFrame(two.data(), 1, &header));
    EXPECT_EQ(game::NetFrameCut::kNeedMore, game::CutFrame(two.data(), 2, &header));
    EXPECT_EQ(9, header.length);
    const Bytes max = {0xFF, 0xFF, 14, 1};
    EXPECT_EQ(game::NetFrameCut::kNeedMore, game::CutFrame(max.data(), max.size(), &header));
}
} // namespace
