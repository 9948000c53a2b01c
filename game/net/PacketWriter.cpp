#include "game/net/PacketWriter.h"

#include <cstring>

#include "game/core/base/GameLog.h"
#include "game/net/NetConfig.h"
#include "game/net/NetworkManager.h"
#include "game/net/PacketReader.h"
#include "platform/scripting-runtime/Crypto.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/TextCodecs.h"

namespace game
{
PacketWriter::PacketWriter(NetworkManager* manager, NetStream* stream, uint16_t messageId, int32_t kind)
    : m_Manager(manager), m_Stream(stream), m_MessageId(messageId), m_Kind(kind)
{
    if (m_Stream != nullptr)
        m_Stream->Rewind();
}

PacketWriter::PacketWriter(size_t capacity) : m_OwnStream(new NetStream(capacity))
{
    m_Stream = m_OwnStream.get();
}

PacketWriter::~PacketWriter() = default;
PacketWriter::PacketWriter(PacketWriter&&) noexcept = default;

namespace
{
template <class T>
void Little(NetStream* stream, T value)
{
    uint8_t bytes[sizeof(T)];
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
    stream->Write(bytes, sizeof(T));
}

void CheckText(const sys::String* text, int32_t limit)
{
    if (text == nullptr)
        sys::RaiseNew("System", "ArgumentNullException", "Value cannot be null.");
    if (text->Length() > limit)
        sys::RaiseNew("System", "ArgumentOutOfRangeException", "The text is too long for its count.");
}
} // namespace

void PacketWriter::WriteByte(int32_t value)
{
    m_Stream->WriteByte(static_cast<uint8_t>(value));
}

void PacketWriter::WriteBool(bool value)
{
    m_Stream->WriteByte(value ? 1 : 0);
}

void PacketWriter::WriteInt16(int16_t value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteUInt16(uint16_t value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteInt32(int32_t value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteUInt32(uint32_t value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteInt64(int64_t value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteFloat(float value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteDouble(double value)
{
    Little(m_Stream, value);
}

void PacketWriter::WriteString(const sys::String* text)
{
    CheckText(text, 0x7FFF);
    const int32_t units = text->Length();
    WriteUInt16(static_cast<uint16_t>(units * 2));
    sys::EncodeUtf16LE(text->Chars(), units, m_Stream->Extend(static_cast<size_t>(units) * 2));
}

void PacketWriter::WriteAsciiString(const sys::String* text)
{
    CheckText(text, 0xFFFF);
    const int32_t count = text->Length();
    WriteUInt16(static_cast<uint16_t>(count));
    sys::EncodeAscii(text->Chars(), count, m_Stream->Extend(static_cast<size_t>(count)));
}

void PacketWriter::WriteGuid(const NetGuid& guid)
{
    m_Stream->Write(guid.bytes, 16);
}

void PacketWriter::WriteGuidBytes(const uint8_t bytes[16])
{
    m_Stream->Write(bytes, 16);
}

void PacketWriter::WriteRaw(const uint8_t* bytes, size_t count)
{
    m_Stream->Write(bytes, count);
}

size_t PacketWriter::TransformedSize(int32_t kind, size_t size)
{
    return kind == 13 ? sys::Aes128Ecb::PaddedSize(size) : size;
}

bool PacketWriter::SendOnChannel(int32_t channel, int32_t queueFlag)
{
    if (m_Manager == nullptr || m_Stream == nullptr)
        return false;
    const size_t length = m_Stream->get_Position();
    // A frame's 16-bit length cannot say more; a cut or wrapped frame would
    // desynchronise the stream.
    if (TransformedSize(m_Kind, length) > static_cast<size_t>(NetConfig::kMaxBodySize))
    {
        GameLog::ErrorFormat("[Net] message {0}: body of {1} bytes is too long for a frame",
                             {sys::Box<int32_t>(m_MessageId), sys::Box<int32_t>(static_cast<int32_t>(length))});
        return false;
    }
    m_BodyLength = static_cast<uint16_t>(length);
    return m_Manager->EnqueueSend(m_MessageId, m_Kind, m_Stream, m_BodyLength, queueFlag, channel);
}
} // namespace game
