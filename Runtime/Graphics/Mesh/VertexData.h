#pragma once
// Per-vertex data of any geometry: up to 14 channels interleaved into up to
// four streams that lie one after another in one owned block, and the
// conversions that move vertex bytes between layouts and formats.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

enum VertexChannel : int
{
    kVertexChannelPosition = 0,
    kVertexChannelNormal = 1,
    kVertexChannelTangent = 2,
    kVertexChannelColor = 3,
    kVertexChannelTexCoord0 = 4,
    kVertexChannelTexCoord1 = 5,
    kVertexChannelBlendWeights = 12,
    kVertexChannelBlendIndices = 13,
    kVertexChannelCount = 14,
};
constexpr uint32_t kAllVertexChannelsMask = 0x3FFF;
constexpr int kVertexStreamCount = 4;

// One channel's (format, dimension) request; two bytes, format first.
struct VertexChannelFormatPair
{
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool operator==(const VertexChannelFormatPair& o) const { return format == o.format && dimension == o.dimension; }
};
struct VertexChannelFormats
{
    VertexChannelFormatPair pairs[kVertexChannelCount];
};
extern const VertexChannelFormats kDefaultChannelFormats;

struct VertexStream
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;

    bool operator==(const VertexStream& o) const
    {
        return channelMask == o.channelMask && offset == o.offset && stride == o.stride;
    }
};

// Which channels a layout puts into which stream.
struct StreamChannelMasks
{
    uint32_t masks[kVertexStreamCount];
};
extern const StreamChannelMasks kSingleStreamMasks; // every channel in stream 0
extern const StreamChannelMasks kSplitStreamMasks;  // position/normal/tangent, then colour and texture coordinates

// Byte size of a channel (bytes per component × the low 3 bits of the dimension).
inline int GetChannelByteSize(const ChannelInfo& c)
{
    return GetVertexFormatSize(c.format) * (c.dimension & 7);
}

class VertexData
{
public:
    explicit VertexData(MemLabelId label = kMemVertexData);
    // A copy of the layout and the bytes, under the same label.
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData&) = delete;
    ~VertexData();

    // New vertex data with the source's vertex count in the given layout, its bytes copied or converted.
    void CopyWithLayout(MemLabelId label, const VertexData& source, uint32_t channelMask,
                        const StreamChannelMasks& streams, const VertexChannelFormats& formats);
    // As CopyWithLayout with the source's own stream masks and formats.
    void CopyChannels(MemLabelId label, const VertexData& source, uint32_t channelMask);

    // Changes count and layout keeping the bytes of the surviving channels.
    void Resize(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels, const StreamChannelMasks& streams,
                const VertexChannelFormats& formats);
    // Recomputes the layout only; the block is not touched.
    void SetChannelLayout(uint32_t vertexCount, uint32_t addChannels, uint32_t removeChannels,
                          const StreamChannelMasks& streams, const VertexChannelFormats& formats);
    // Streams, totals and the standard-layout flag from the channels. False
    // when a stream's offset would not fit 32 bits (the layout is then unusable).
    bool UpdateStreams();
    void InitSingleChannel(uint32_t vertexCount, int channel, VertexChannelFormatPair format);

    StreamChannelMasks GetStreamChannelMasks() const;
    VertexChannelFormats GetChannelFormats() const;
    void SetDefaultValues(uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask);
    void Swap(VertexData& other);
    void Deallocate();
    // Reverses the byte order of float32 and float16 components in place.
    void SwapEndianness();

    // The bytes of a loaded layout: streams 0-3, dimensions 0-4, formats
    // 0-12, every channel inside its stream's stride and the laid-out size
    // within `byteCount`. A layout failing this must not be read.
    bool IsLayoutValid(uint64_t byteCount) const;
    // Drops the block and takes a zeroed one of `byteCount` (+16) bytes; the data size becomes byteCount.
    uint8_t* AllocateBlock(size_t byteCount);

    const ChannelInfo& GetChannel(int channel) const { return m_Channels.channels[channel]; }
    ChannelInfo& GetChannelForWrite(int channel) { return m_Channels.channels[channel]; }
    const ChannelInfoArray& GetChannels() const { return m_Channels; }
    ChannelInfoArray& GetChannelsForWrite() { return m_Channels; }
    const VertexStream& GetStream(int stream) const { return m_Streams[stream]; }
    const VertexStream* GetStreams() const { return m_Streams; }
    bool HasChannel(int channel) const { return (m_Channels.channels[channel].dimension & 7) != 0; }
    uint32_t GetVertexSize() const { return m_VertexSize; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    void SetVertexCount(uint32_t count) { m_VertexCount = count; }
    size_t GetDataSize() const { return m_DataSize; }
    bool IsStandardLayout() const { return m_StandardLayout; }
    uint8_t* GetDataPtr() { return m_Data; }
    const uint8_t* GetDataPtr() const { return m_Data; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // Start of vertex 0 of a channel in the block (null when there is no block).
    uint8_t* GetChannelDataPtr(int channel) const;
    uint32_t GetChannelStride(int channel) const { return m_Streams[m_Channels.channels[channel].stream & 3].stride; }

private:
    ChannelInfoArray m_Channels{};
    VertexStream m_Streams[kVertexStreamCount];
    uint32_t m_VertexSize = 0;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    size_t m_DataSize = 0;
    bool m_StandardLayout = true;
    MemLabelId m_Label;
    uint8_t* m_Data = nullptr;
};

// The standard transform layout test (position, normal, tangent as float32
// 3/3/4 from offset 0 of stream 0, channels 3-11 packed after them).
bool IsStandardTransformLayout(const ChannelInfoArray& channels);

// Packed offsets of the mask's channels in channel order; returns the stride.
uint32_t ComputeChannelOffsets(uint32_t channelMask, const VertexChannelFormats& formats, uint8_t* offsets = nullptr);
// A stream-0 layout for dynamic geometry: data channels packed, alias
// channels reading the bytes of the previous data channel. Returns the stride.
uint32_t BuildChannelInfos(ChannelInfo* out, const VertexChannelFormats& formats, uint32_t dataMask, uint32_t aliasMask);
uint32_t BuildChannelInfos(ChannelInfo* out, uint32_t dataMask, uint32_t aliasMask);
uint32_t BuildChannelInfosMixed(ChannelInfo* out, const VertexChannelFormats& formats, uint32_t maskA, uint32_t maskB,
                                uint32_t aliasMask);

// Converts every channel of the mask for vertexCount vertices from one layout and block into another.
void ConvertVertexChannels(uint32_t vertexCount, uint32_t channelMask, const VertexStream* srcStreams,
                           const ChannelInfo* srcChannels, const uint8_t* srcData, const VertexStream* dstStreams,
                           const ChannelInfo* dstChannels, uint8_t* dstData);
void ConvertVertexDataChannels(uint32_t vertexCount, uint32_t channelMask, const VertexData& src, VertexData& dst);
void ConvertVertexChannelsTo(uint32_t vertexCount, uint32_t channelMask, const VertexData& srcLayout,
                             const uint8_t* srcData, const VertexData& dstLayout, uint8_t* dstData);

// Formats the device can read: `dimensionMasks` has per format code a mask
// of readable component counts (bit d-1), `capsFlags` bit 2 clear makes
// skinned meshes keep float32 position, normal and tangent. Returns the
// mask of channels whose pair was replaced in `out`.
uint32_t ChooseSupportedVertexFormats(const int dimensionMasks[kVertexFormatCount], uint32_t capsFlags,
                                      const VertexData& data, VertexChannelFormats& out);
