#include "game/net/NetFrame.h"

#include "game/net/NetConfig.h"

namespace game
{
NetFrameCut CutFrame(const uint8_t* bytes, size_t held, NetFrameHeader* header)
{
    if (held < 2)
        return NetFrameCut::kNeedMore;
    header->length = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
    if (header->length < NetConfig::kHeaderSize)
        return NetFrameCut::kBadLength;
    if (held < header->length)
        return NetFrameCut::kNeedMore;
    header->kind = bytes[2];
    header->sequence = bytes[3];
    header->checksum = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    header->messageId = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    return NetFrameCut::kWhole;
}

uint16_t FrameChecksum(const uint8_t* bytes, size_t count)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<uint16_t>(sum);
}

int32_t NextSequence(int32_t value)
{
    return value < NetConfig::kSequenceLimit ? value + 1 : 1;
}

void WriteFrameHeader(uint8_t* at, const NetFrameHeader& h)
{
    at[0] = static_cast<uint8_t>(h.length);
    at[1] = static_cast<uint8_t>(h.length >> 8);
    at[2] = h.kind;
    at[3] = h.sequence;
    at[4] = static_cast<uint8_t>(h.checksum);
    at[5] = static_cast<uint8_t>(h.checksum >> 8);
    at[6] = static_cast<uint8_t>(h.messageId);
    at[7] = static_cast<uint8_t>(h.messageId >> 8);
}
} // namespace game
