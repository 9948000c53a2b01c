#pragma once
// Reads the typed fields of one received message body in order: all
// numbers little-endian, no alignment, texts as `wstr` (u16 byte count, then
// UTF-16LE) or `astr` (u16 count, then ASCII). Reading past the end raises
// System.IO.EndOfStreamException; nothing is clamped or defaulted.
#include <cstddef>
#include <cstdint>

#include "game/net/NetStream.h"

namespace sys
{
class String;
}

namespace game
{
struct NetEvent;

struct NetGuid
{
    uint8_t bytes[16] = {};
};

class PacketReader
{
public:
    // A message event's id, channel and body.
    explicit PacketReader(const NetEvent& event);
    // Bare body bytes: id 0, channel -1.
    PacketReader(const uint8_t* body, size_t size);
    PacketReader(uint16_t messageId, int32_t channel, const uint8_t* body, size_t size);

    uint16_t get_MessageId() const { return m_MessageId; }
    int32_t get_Channel() const { return m_Channel; }
    size_t get_Position() const { return m_Position; }
    size_t get_Length() const { return m_Body.size(); }
    bool IsAtEnd() const { return m_Position == m_Body.size(); }
    const uint8_t* Data() const { return m_Body.data(); }

    uint8_t ReadByte();
    // True for any byte but 0.
    bool ReadBool();
    // True only for the byte 1 (the `flag` of the message tables).
    bool ReadFlag();
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    float ReadFloat();
    double ReadDouble();
    // An `f64` OLE Automation date; ArgumentOutOfRangeException for a value
    // outside (-657435, 2958466) and for NaN.
    double ReadDate();
    // `wstr`: the empty text for a count of 0.
    sys::String* ReadString();
    // `astr`: bytes above 0x7F read as '?'.
    sys::String* ReadAsciiString();
    // Up to `count` bytes (fewer when the body ends first).
    NetBytes ReadBytes(size_t count);
    // `count` bytes of UTF-16LE cut by TrimAtNul.
    sys::String* ReadFixedString(size_t count);
    NetGuid ReadGuid();
    // A slot number (u8) that addresses a table of `tableSize` entries;
    // ArgumentOutOfRangeException when it lies outside.
    int32_t ReadSlot(int32_t tableSize);

    // Up to and including the first U+0000, then without the U+0000 at the
    // end and white space at both ends.
    static sys::String* TrimAtNul(const sys::String* text);

private:
    const uint8_t* Take(size_t count);

    uint16_t m_MessageId = 0;
    int32_t m_Channel = -1;
    NetBytes m_Body;
    size_t m_Position = 0;
};
} // namespace game
