#pragma once
// Appends the typed fields of one outgoing message to the connection
// manager's shared stream (or to a stream of its own) and hands the body to
// a send queue. One packet at a time: creating the next packet rewinds the
// shared stream.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/net/NetStream.h"

namespace sys
{
class String;
}

namespace game
{
class NetworkManager;
struct NetGuid;

class PacketWriter
{
public:
    // Over the manager's shared stream, rewound to 0.
    PacketWriter(NetworkManager* manager, NetStream* stream, uint16_t messageId, int32_t kind);
    // A stream of its own with the capacity; kind 14, no manager (cannot be
    // sent).
    explicit PacketWriter(size_t capacity);
    ~PacketWriter();
    PacketWriter(PacketWriter&&) noexcept;
    PacketWriter(const PacketWriter&) = delete;
    PacketWriter& operator=(const PacketWriter&) = delete;

    void WriteByte(int32_t value);
    void WriteBool(bool value);
    void WriteInt16(int16_t value);
    void WriteUInt16(uint16_t value);
    void WriteInt32(int32_t value);
    void WriteUInt32(uint32_t value);
    void WriteInt64(int64_t value);
    void WriteFloat(float value);
    void WriteDouble(double value);
    // `wstr`; ArgumentNullException for null and ArgumentOutOfRangeException
    // for more than 32767 code units, both before anything is written.
    void WriteString(const sys::String* text);
    // `astr`; characters above 0x7F become '?'; the same checks with 65535.
    void WriteAsciiString(const sys::String* text);
    void WriteGuid(const NetGuid& guid);
    void WriteGuidBytes(const uint8_t bytes[16]);
    void WriteRaw(const uint8_t* bytes, size_t count);

    // Queues the body for the channel (0-4): flag bit 0 set selects queue A.
    // False without a manager or stream, and for a body that no frame can
    // carry (above 65527 bytes after the kind's transform).
    bool SendOnChannel(int32_t channel, int32_t queueFlag);
    bool SendOnChannel0(int32_t queueFlag) { return SendOnChannel(0, queueFlag); }
    bool SendOnChannel1(int32_t queueFlag) { return SendOnChannel(1, queueFlag); }
    bool SendOnChannel2(int32_t queueFlag) { return SendOnChannel(2, queueFlag); }
    bool SendOnChannel3(int32_t queueFlag) { return SendOnChannel(3, queueFlag); }
    bool SendOnChannel4(int32_t queueFlag) { return SendOnChannel(4, queueFlag); }

    int32_t get_Kind() const { return m_Kind; }
    void set_Kind(int32_t kind) { m_Kind = kind; }
    uint16_t get_MessageId() const { return m_MessageId; }
    void set_MessageId(uint16_t id) { m_MessageId = id; }
    uint16_t get_BodyLength() const { return m_BodyLength; }
    NetStream* get_Stream() const { return m_Stream; }

    // The size a body of `size` bytes travels at under the kind.
    static size_t TransformedSize(int32_t kind, size_t size);

private:
    NetworkManager* m_Manager = nullptr;
    NetStream* m_Stream = nullptr;
    std::unique_ptr<NetStream> m_OwnStream;
    uint16_t m_BodyLength = 0;
    uint16_t m_MessageId = 0;
    int32_t m_Kind = 14;
};
} // namespace game
