#include "Runtime/Graphics/Mesh/VertexData.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
constexpr size_t kBlockAlignment = 32;
constexpr size_t kBlockPadding = 16;

uint8_t* AllocateZeroed(MemLabelId label, size_t dataSize)
{
    uint8_t* p = static_cast<uint8_t*>(BRUME_MALLOC_NULL(label, dataSize + kBlockPadding, kBlockAlignment));
    if (p)
        std::memset(p, 0, dataSize + kBlockPadding);
    return p;
}

int HighestBit(uint32_t mask)
{
    int top = -1;
    for (int i = 0; i < 32; ++i)
        if (mask & (1u << i))
            top = i;
    return top;
}
} // namespace

const VertexChannelFormats kDefaultChannelFormats = {{
    {kVertexFormatFloat, 3},
    {kVertexFormatFloat, 3},
    {kVertexFormatFloat, 4},
    {kVertexFormatColor, 4},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 2},
    {kVertexFormatFloat, 4},
    {kVertexFormatUInt32, 4},
}};
const StreamChannelMasks kSingleStreamMasks = {{0x3FFF, 0, 0, 0}};
const StreamChannelMasks kSplitStreamMasks = {{0x7, 0xFF8, 0, 0}};

// ---------------------------------------------------------------- layout

bool IsStandardTransformLayout(const ChannelInfoArray& info)
{
    static const uint8_t kDims[3] = {3, 3, 4};
    uint32_t expected = 0;
    for (int c = 0; c < 3; ++c)
    {
        const ChannelInfo& ch = info.channels[c];
        if ((ch.dimension & 7) == 0)
            continue;
        if (ch.format != kVertexFormatFloat || (ch.dimension & 7) != kDims[c] || ch.stream != 0 || ch.offset != expected)
            return false;
        expected += 4 * kDims[c];
    }
    bool first = true;
    uint32_t next = 0, total = 0;
    for (int c = 3; c <= 11; ++c)
    {
        const ChannelInfo& ch = info.channels[c];
        if ((ch.dimension & 7) == 0)
            continue;
        if (ch.stream != 0 || (!first && ch.offset != next))
            return false;
        first = false;
        const int size = GetChannelByteSize(ch);
        next = ch.offset + size;
        total += size;
    }
    return total % 4 == 0;
}

VertexData::VertexData(MemLabelId label) : m_Label(label) {}

VertexData::VertexData(const VertexData& other)
    : m_Channels(other.m_Channels), m_VertexSize(other.m_VertexSize), m_CurrentChannels(other.m_CurrentChannels),
      m_VertexCount(other.m_VertexCount), m_DataSize(other.m_DataSize), m_StandardLayout(other.m_StandardLayout),
      m_Label(other.m_Label)
{
    std::copy(std::begin(other.m_Streams), std::end(other.m_Streams), m_Streams);
    if (other.m_Data)
    {
        m_Data = AllocateZeroed(m_Label, m_DataSize);
        if (m_Data)
            std::memcpy(m_Data, other.m_Data, m_DataSize);
    }
}

VertexData::~VertexData()
{
    Deallocate();
}

void VertexData::Deallocate()
{
    if (m_Data)
        BRUME_FREE(m_Label, m_Data);
    m_Data = nullptr;
}

uint8_t* VertexData::AllocateBlock(size_t byteCount)
{
    Deallocate();
    m_Data = AllocateZeroed(m_Label, byteCount);
    m_DataSize = m_Data ? byteCount : 0;
    return m_Data;
}

uint8_t* VertexData::GetChannelDataPtr(int channel) const
{
    if (!m_Data)
        return nullptr;
    const ChannelInfo& c = m_Channels.channels[channel];
    return m_Data + m_Streams[c.stream & 3].offset + c.offset;
}

bool VertexData::UpdateStreams()
{
    for (VertexStream& s : m_Streams)
        s = VertexStream();
    m_VertexSize = 0;
    m_CurrentChannels = 0;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& ch = m_Channels.channels[c];
        if ((ch.dimension & 7) == 0)
            continue;
        const int size = GetChannelByteSize(ch);
        m_VertexSize += size;
        m_CurrentChannels |= 1u << c;
        VertexStream& s = m_Streams[ch.stream & 3];
        s.channelMask |= 1u << c;
        s.stride = uint8_t(s.stride + size);
    }
    uint64_t running = 0;
    bool fits = true;
    for (VertexStream& s : m_Streams)
    {
        if (s.stride == 0)
            continue;
        running = (running + 15) & ~uint64_t(15);
        if (running > UINT32_MAX)
            fits = false;
        s.offset = uint32_t(running);
        running += uint64_t(s.stride) * m_VertexCount;
    }
    m_DataSize = size_t(running);
    m_StandardLayout = IsStandardTransformLayout(m_Channels);
    return fits;
}

void VertexData::SetChannelLayout(uint32_t vertexCount, uint32_t add, uint32_t remove, const StreamChannelMasks& streams,
                                  const VertexChannelFormats& formats)
{
    m_VertexCount = vertexCount;
    m_CurrentChannels = (m_CurrentChannels & ~remove) | add;
    uint32_t running[kVertexStreamCount] = {};
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        ChannelInfo& ch = m_Channels.channels[c];
        const uint32_t bit = 1u << c;
        if ((m_CurrentChannels & bit) == 0)
        {
            ch = ChannelInfo{};
            continue;
        }
        int stream = -1;
        for (int s = 0; s < kVertexStreamCount && stream < 0; ++s)
            if (streams.masks[s] & bit)
                stream = s;
        if (stream < 0)
        {
            LOG_ERROR("Channel missing from vertex stream layout");
            ch = ChannelInfo{};
            continue;
        }
        if (add & bit)
        {
            ch.format = formats.pairs[c].format;
            ch.dimension = uint8_t((ch.dimension & 0xF0) | (formats.pairs[c].dimension & 0x0F));
        }
        ch.stream = uint8_t(stream);
        ch.offset = uint8_t(running[stream]);
        running[stream] += GetChannelByteSize(ch);
    }
    UpdateStreams();
}

void VertexData::InitSingleChannel(uint32_t vertexCount, int channel, VertexChannelFormatPair format)
{
    m_VertexCount = vertexCount;
    ChannelInfo& ch = m_Channels.channels[channel];
    ch.stream = 0;
    ch.offset = 0;
    ch.format = format.format;
    ch.dimension = uint8_t((ch.dimension & 0xF0) | (format.dimension & 0x0F));
    const int size = GetChannelByteSize(ch);
    for (VertexStream& s : m_Streams)
        s = VertexStream();
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = uint8_t(size);
    m_VertexSize = size;
    m_DataSize = size_t(vertexCount) * size;
    m_CurrentChannels = 1u << channel;
    m_StandardLayout = IsStandardTransformLayout(m_Channels);
}

StreamChannelMasks VertexData::GetStreamChannelMasks() const
{
    StreamChannelMasks masks{};
    for (int s = 0; s < kVertexStreamCount; ++s)
        masks.masks[s] = m_Streams[s].channelMask;
    return masks;
}

VertexChannelFormats VertexData::GetChannelFormats() const
{
    VertexChannelFormats out{};
    for (int c = 0; c < kVertexChannelCount; ++c)
        out.pairs[c] = {m_Channels.channels[c].format, uint8_t(m_Channels.channels[c].dimension & 7)};
    return out;
}

void VertexData::CopyWithLayout(MemLabelId label, const VertexData& source, uint32_t mask,
                                const StreamChannelMasks& streams, const VertexChannelFormats& formats)
{
    Deallocate();
    m_Label = label;
    m_Channels = ChannelInfoArray{};
    m_CurrentChannels = 0;
    SetChannelLayout(source.m_VertexCount, mask, 0, streams, formats);
    m_Data = AllocateZeroed(m_Label, m_DataSize);
    if (!m_Data || !source.m_Data)
        return;
    bool same = m_DataSize == source.m_DataSize && m_CurrentChannels == source.m_CurrentChannels &&
                m_Channels == source.m_Channels;
    for (int s = 0; s < kVertexStreamCount && same; ++s)
        same = m_Streams[s] == source.m_Streams[s];
    if (same)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertVertexChannels(m_VertexCount, mask, source.m_Streams, source.m_Channels.channels, source.m_Data,
                              m_Streams, m_Channels.channels, m_Data);
}

void VertexData::CopyChannels(MemLabelId label, const VertexData& source, uint32_t mask)
{
    Deallocate();
    m_Label = label;
    m_Channels = ChannelInfoArray{};
    m_CurrentChannels = 0;
    SetChannelLayout(source.m_VertexCount, mask, 0, source.GetStreamChannelMasks(), source.GetChannelFormats());
    m_Data = AllocateZeroed(m_Label, m_DataSize);
    if (!m_Data || !source.m_Data)
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        ConvertVertexChannels(m_VertexCount, mask, source.m_Streams, source.m_Channels.channels, source.m_Data,
                              m_Streams, m_Channels.channels, m_Data);
}

void VertexData::Resize(uint32_t vertexCount, uint32_t add, uint32_t remove, const StreamChannelMasks& streams,
                        const VertexChannelFormats& formats)
{
    const ChannelInfoArray oldChannels = m_Channels;
    VertexStream oldStreams[kVertexStreamCount];
    std::copy(std::begin(m_Streams), std::end(m_Streams), oldStreams);
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    uint8_t* oldData = m_Data;
    const size_t oldSize = m_DataSize;

    SetChannelLayout(vertexCount, add, remove, streams, formats);
    if (vertexCount == 0)
    {
        Deallocate();
        return;
    }
    bool sameLayout = oldChannels == m_Channels;
    for (int s = 0; s < kVertexStreamCount && sameLayout; ++s)
        sameLayout = oldStreams[s] == m_Streams[s];
    if (oldData && sameLayout)
    {
        uint8_t* p = static_cast<uint8_t*>(
            BRUME_REALLOC_ALIGNED(m_Label, oldData, m_DataSize + kBlockPadding, kBlockAlignment));
        if (!p)
            return;
        if (m_DataSize > oldSize)
            std::memset(p + oldSize, 0, m_DataSize + kBlockPadding - oldSize);
        m_Data = p;
        return;
    }
    m_Data = AllocateZeroed(m_Label, m_DataSize);
    if (oldData)
    {
        if (m_Data)
            ConvertVertexChannels(std::min(oldCount, vertexCount), oldMask & m_CurrentChannels, oldStreams,
                                  oldChannels.channels, oldData, m_Streams, m_Channels.channels, m_Data);
        BRUME_FREE(m_Label, oldData);
    }
}

void VertexData::SetDefaultValues(uint32_t firstVertex, uint32_t count, uint32_t mask)
{
    if (!m_Data)
        return;
    const int top = HighestBit(mask);
    for (int c = 0; c <= top && c < kVertexChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        const ChannelInfo& ch = m_Channels.channels[c];
        const int size = GetChannelByteSize(ch);
        if (size == 0)
            continue;
        const uint32_t stride = m_Streams[ch.stream & 3].stride;
        uint8_t* p = GetChannelDataPtr(c) + size_t(firstVertex) * stride;
        const int value = c == kVertexChannelColor ? 0xFF : 0x00;
        for (uint32_t v = 0; v < count; ++v, p += stride)
            std::memset(p, value, size);
    }
}

void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
    std::swap(m_StandardLayout, other.m_StandardLayout);
    std::swap(m_Label, other.m_Label);
    std::swap(m_Data, other.m_Data);
}

void VertexData::SwapEndianness()
{
    if (!m_Data)
        return;
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const ChannelInfo& ch = m_Channels.channels[c];
        const int n = ch.dimension & 7;
        if (n == 0 || (ch.format != kVertexFormatFloat && ch.format != kVertexFormatFloat16))
            continue;
        const uint32_t stride = m_Streams[ch.stream & 3].stride;
        const int width = GetVertexFormatSize(ch.format);
        uint8_t* p = GetChannelDataPtr(c);
        for (uint32_t v = 0; v < m_VertexCount; ++v, p += stride)
            for (int k = 0; k < n; ++k)
                std::reverse(p + k * width, p + (k + 1) * width);
    }
}

bool VertexData::IsLayoutValid(uint64_t byteCount) const
{
    uint32_t strides[kVertexStreamCount] = {};
    for (const ChannelInfo& ch : m_Channels.channels)
    {
        if ((ch.dimension & 0xF) == 0)
            continue;
        if (ch.stream > 3 || (ch.dimension & 0xF) > 4 || ch.format > 12)
            return false;
        strides[ch.stream] += GetChannelByteSize(ch);
    }
    uint64_t running = 0;
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        if (strides[s] == 0)
            continue;
        running = (running + 15) & ~uint64_t(15);
        if (running > UINT32_MAX)
            return false;
        running += uint64_t(strides[s]) * m_VertexCount;
    }
    for (const ChannelInfo& ch : m_Channels.channels)
        if ((ch.dimension & 0xF) != 0 && uint32_t(ch.offset) + GetChannelByteSize(ch) > strides[ch.stream])
            return false;
    return running <= byteCount;
}

uint32_t ComputeChannelOffsets(uint32_t mask, const VertexChannelFormats& formats, uint8_t* offsets)
{
    uint32_t running = 0;
    const int top = HighestBit(mask);
    for (int c = 0; c <= top && c < kVertexChannelCount; ++c)
    {
        if ((mask & (1u << c)) == 0)
            continue;
        if (offsets)
            offsets[c] = uint8_t(running);
        running += GetVertexFormatSize(formats.pairs[c].format) * (formats.pairs[c].dimension & 7);
    }
    return running;
}

uint32_t BuildChannelInfosMixed(ChannelInfo* out, const VertexChannelFormats& formats, uint32_t maskA, uint32_t maskB,
                                uint32_t alias)
{
    const uint32_t data = maskA | maskB;
    uint32_t running = 0;
    ChannelInfo last{};
    const int top = std::min(HighestBit(data | alias), kVertexChannelCount - 1);
    for (int c = 0; c <= top; ++c)
    {
        const uint32_t bit = 1u << c;
        if (data & bit)
        {
            const VertexChannelFormatPair& pair = (maskA & bit) ? formats.pairs[c] : kDefaultChannelFormats.pairs[c];
            out[c] = ChannelInfo{0, uint8_t(running), pair.format, pair.dimension};
            running += GetChannelByteSize(out[c]);
            last = out[c];
        }
        else if (alias & bit)
            out[c] = last;
    }
    return running;
}

uint32_t BuildChannelInfos(ChannelInfo* out, const VertexChannelFormats& formats, uint32_t dataMask, uint32_t aliasMask)
{
    return BuildChannelInfosMixed(out, formats, dataMask, 0, aliasMask);
}

uint32_t BuildChannelInfos(ChannelInfo* out, uint32_t dataMask, uint32_t aliasMask)
{
    return BuildChannelInfosMixed(out, kDefaultChannelFormats, dataMask, 0, aliasMask);
}

uint32_t ChooseSupportedVertexFormats(const int dimensionMasks[kVertexFormatCount], uint32_t capsFlags,
                                      const VertexData& data, VertexChannelFormats& out)
{
    uint32_t changed = 0;
    out = data.GetChannelFormats();
    auto readable = [&](int f, int d) { return f < kVertexFormatCount && (dimensionMasks[f] & (1 << (d - 1))) != 0; };
    for (int c = 0; c < kVertexChannelCount; ++c)
    {
        const VertexChannelFormatPair in = out.pairs[c];
        int d = in.dimension, f = in.format;
        if (d == 0 || f == kVertexFormatFloat || readable(f, d))
            continue;
        while (!readable(f, d))
        {
            if (d <= 3 && readable(f, d + 1))
            {
                ++d;
                break;
            }
            if (f == kVertexFormatUInt8)
                f = kVertexFormatUInt16;
            else if (f == kVertexFormatSInt8)
                f = kVertexFormatSInt16;
            else if (f == kVertexFormatUInt16)
                f = kVertexFormatUInt32;
            else if (f == kVertexFormatSInt16)
                f = kVertexFormatSInt32;
            else if (f == kVertexFormatUNorm8 || f == kVertexFormatSNorm8)
                f = kVertexFormatFloat16;
            else if (f == kVertexFormatUInt32 || f == kVertexFormatSInt32)
                break;
            else
            {
                f = kVertexFormatFloat;
                if (c == kVertexChannelNormal && d == 4)
                    d = 3;
                break;
            }
        }
        const VertexChannelFormatPair result{uint8_t(f), uint8_t(d)};
        if (!(result == in))
        {
            out.pairs[c] = result;
            changed |= 1u << c;
        }
    }
    if (data.HasChannel(kVertexChannelBlendIndices) && (capsFlags & 4) == 0)
    {
        static const uint8_t kDims[3] = {3, 3, 4};
        for (int c = 0; c < 3; ++c)
        {
            if (!data.HasChannel(c))
                continue;
            const VertexChannelFormatPair want{kVertexFormatFloat, kDims[c]};
            if (!(out.pairs[c] == want))
            {
                out.pairs[c] = want;
                changed |= 1u << c;
            }
        }
    }
    return changed;
}
