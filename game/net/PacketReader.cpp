#include "game/net/PacketReader.h"

#include <cstring>

#include "game/net/NetworkManager.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/TextCodecs.h"

namespace game
{
PacketReader::PacketReader(const NetEvent& event)
    : PacketReader(event.messageId, event.channel, event.body.data(), event.body.size())
{
}

PacketReader::PacketReader(const uint8_t* body, size_t size) : PacketReader(0, -1, body, size) {}

PacketReader::PacketReader(uint16_t messageId, int32_t channel, const uint8_t* body, size_t size)
    : m_MessageId(messageId), m_Channel(channel)
{
    m_Body.resize_uninitialized(size);
    if (size > 0)
        std::memcpy(m_Body.data(), body, size);
}

const uint8_t* PacketReader::Take(size_t count)
{
    if (count > m_Body.size() - m_Position)
    {
        m_Position = m_Body.size();
        sys::RaiseNew("System.IO", "EndOfStreamException", "Unable to read beyond the end of the stream.");
    }
    const uint8_t* at = m_Body.data() + m_Position;
    m_Position += count;
    return at;
}

namespace
{
template <class T>
T Little(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    T out;
    if constexpr (sizeof(T) == 8)
        std::memcpy(&out, &value, 8);
    else
    {
        using U = std::conditional_t<sizeof(T) == 1, uint8_t, std::conditional_t<sizeof(T) == 2, uint16_t, uint32_t>>;
        const U narrow = static_cast<U>(value);
        std::memcpy(&out, &narrow, sizeof(T));
    }
    return out;
}
} // namespace

uint8_t PacketReader::ReadByte()
{
    return *Take(1);
}

bool PacketReader::ReadBool()
{
    return ReadByte() != 0;
}

bool PacketReader::ReadFlag()
{
    return ReadByte() == 1;
}

int16_t PacketReader::ReadInt16()
{
    return Little<int16_t>(Take(2));
}

uint16_t PacketReader::ReadUInt16()
{
    return Little<uint16_t>(Take(2));
}

int32_t PacketReader::ReadInt32()
{
    return Little<int32_t>(Take(4));
}

uint32_t PacketReader::ReadUInt32()
{
    return Little<uint32_t>(Take(4));
}

int64_t PacketReader::ReadInt64()
{
    return Little<int64_t>(Take(8));
}

float PacketReader::ReadFloat()
{
    return Little<float>(Take(4));
}

double PacketReader::ReadDouble()
{
    return Little<double>(Take(8));
}

double PacketReader::ReadDate()
{
    const double value = ReadDouble();
    if (!sys::IsValidOADate(value))
        sys::RaiseNew("System", "ArgumentOutOfRangeException", "Not a legal OleAut date.");
    return value;
}

sys::String* PacketReader::ReadString()
{
    const uint16_t count = ReadUInt16();
    if (count == 0)
        return sys::String::New(u"", 0);
    return sys::DecodeUtf16LE(Take(count), count);
}

sys::String* PacketReader::ReadAsciiString()
{
    const uint16_t count = ReadUInt16();
    return sys::DecodeAscii(Take(count), count);
}

NetBytes PacketReader::ReadBytes(size_t count)
{
    const size_t take = count < m_Body.size() - m_Position ? count : m_Body.size() - m_Position;
    NetBytes out;
    out.resize_uninitialized(take);
    if (take > 0)
        std::memcpy(out.data(), Take(take), take);
    return out;
}

sys::String* PacketReader::ReadFixedString(size_t count)
{
    const uint8_t* bytes = Take(count);
    sys::Ref<sys::String> text = sys::DecodeUtf16LE(bytes, count);
    return TrimAtNul(text.Get());
}

NetGuid PacketReader::ReadGuid()
{
    NetGuid guid;
    std::memcpy(guid.bytes, Take(16), 16);
    return guid;
}

int32_t PacketReader::ReadSlot(int32_t tableSize)
{
    const int32_t slot = ReadByte();
    if (slot >= tableSize)
        sys::RaiseNew("System", "ArgumentOutOfRangeException", "The slot lies outside its table.");
    return slot;
}

sys::String* PacketReader::TrimAtNul(const sys::String* text)
{
    if (text == nullptr)
        return nullptr;
    const char16_t* chars = text->Chars();
    int32_t end = text->Length();
    for (int32_t i = 0; i < end; ++i)
        if (chars[i] == 0)
        {
            end = i + 1;
            break;
        }
    while (end > 0 && chars[end - 1] == 0)
        --end;
    auto space = [](char16_t c) { return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x85 || c == 0xA0; };
    int32_t begin = 0;
    while (begin < end && space(chars[begin]))
        ++begin;
    while (end > begin && space(chars[end - 1]))
        --end;
    return sys::String::New(chars + begin, end - begin);
}
} // namespace game
