#pragma once
// The game frame: u16 length (header included), u8 kind, u8 sequence, u16
// checksum (sum of the body bytes as they travel), u16 message id, then the
// body. Cutting works over the bytes held, in place: the receive step, the
// fuzz target and the benchmark share it.
#include <cstddef>
#include <cstdint>

namespace game
{
enum NetFrameKind : int32_t
{
    kFrameEnciphered = 13,
    kFramePlain = 14,
    kFrameScrambled = 25,
};

struct NetFrameHeader
{
    uint16_t length = 0;
    uint8_t kind = 0;
    uint8_t sequence = 0;
    uint16_t checksum = 0;
    uint16_t messageId = 0;
};

enum class NetFrameCut
{
    // Fewer than 2 bytes, or fewer than the length says: wait for more.
    kNeedMore,
    // A whole frame of at least 8 bytes is held; the header is read.
    kWhole,
    // The length says less than a header: the stream cannot be followed.
    kBadLength,
};

// Reads nothing beyond `held`; the header is filled for kWhole (its length
// also for kNeedMore once 2 bytes are there).
NetFrameCut CutFrame(const uint8_t* bytes, size_t held, NetFrameHeader* header);
// 16-bit wrapping sum.
uint16_t FrameChecksum(const uint8_t* bytes, size_t count);
// The next sequence number after `value`: 1 after the limit (200).
int32_t NextSequence(int32_t value);
void WriteFrameHeader(uint8_t* at, const NetFrameHeader& header);
} // namespace game
