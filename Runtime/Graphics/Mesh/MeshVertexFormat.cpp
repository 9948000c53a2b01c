#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/VertexData.h"

namespace
{
constexpr uint32_t kNormalTangentColor = 0xE;
constexpr uint32_t kTexCoords = 0xFF0;
constexpr uint32_t kBlendChannels = 0x3000;
constexpr int kFirstTexCoord = 4;
constexpr int kLastTexCoord = 11;
constexpr int kDefaultStreamKind = 0;
constexpr int kFloatDefaultStreamKind = 1;
constexpr int kMeshDeclarationCache = 0;
constexpr int kSeparateDefaultsDeclarationCache = 2;

// Which default stream a missing channel reads with separate defaults.
int SeparateDefaultKind(int channel, bool separateNormals)
{
    return separateNormals && (channel == 1 || channel == 2) ? kFloatDefaultStreamKind : kDefaultStreamKind;
}

// Where a missing channel sits in a default stream of that kind.
ChannelInfo DefaultChannel(int channel, int kind, int stream)
{
    if (kind == kFloatDefaultStreamKind)
        return channel == 1 ? ChannelInfo{uint8_t(stream), 0, kVertexFormatFloat, 3}
                            : ChannelInfo{uint8_t(stream), 12, kVertexFormatFloat, 4};
    const uint8_t offset = channel >= 1 && channel <= 3 ? uint8_t(4 * (channel - 1)) : uint8_t(12);
    return ChannelInfo{uint8_t(stream), offset, kVertexFormatColor, 4};
}

struct ChannelListLess
{
    bool operator()(const ChannelInfoArray& a, const ChannelInfoArray& b) const { return a < b; }
};

struct FormatMap
{
    std::mutex lock;
    std::map<ChannelInfoArray, MeshVertexFormat*, ChannelListLess> formats;
    ~FormatMap()
    {
        for (auto& entry : formats)
            delete entry.second;
    }
};

FormatMap& Formats()
{
    static FormatMap map;
    return map;
}

VertexLayoutCache* g_LayoutList = nullptr;

int LowestBit(uint32_t mask)
{
    return mask == 0 ? -1 : __builtin_ctz(mask);
}

// The streams of the format that the requested present channels use.
int StreamsUsed(const ChannelInfoArray& channels, uint32_t requestedMask)
{
    int used = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((requestedMask & (1u << c)) && channels.channels[c].IsValid())
            used = std::max(used, int(channels.channels[c].stream) + 1);
    return used;
}
} // namespace

MeshVertexFormat::MeshVertexFormat(const ChannelInfoArray& channels) : m_Channels(channels)
{
    for (auto& slot : m_Declarations)
        slot.store(nullptr, std::memory_order_relaxed);
    int streams = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels.channels[c].IsValid())
        {
            m_AvailableMask |= 1u << c;
            streams = std::max(streams, int(channels.channels[c].stream) + 1);
        }
    m_StreamCount = uint8_t(streams);
}

int MeshVertexFormat::GetCacheSlot(uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available;
    int slot = (missing & kNormalTangentColor) ? 1 : 0;
    int level = 0;
    if (missing & kTexCoords)
        level = (missing & 0xFC0) == 0 ? 1 : (missing & 0xF00) == 0 ? 2 : 3;
    slot |= level << 1;
    if (requested & kBlendChannels)
        slot |= 8;
    return slot;
}

uint32_t MeshVertexFormat::GetCanonicalMask(int slot, uint32_t available)
{
    uint32_t mask = available;
    if (slot & 1)
        mask |= kNormalTangentColor;
    static const uint32_t kLevels[4] = {0, 0x30, 0xF0, 0xFF0};
    mask |= kLevels[(slot >> 1) & 3];
    if (!(slot & 8))
        mask &= ~kBlendChannels;
    return mask;
}

ChannelInfoArray MeshVertexFormat::BuildChannels(uint32_t mask, const MeshVertexFormat* extra) const
{
    ChannelInfoArray out{};
    int defaultStream = m_StreamCount;
    ChannelInfoArray extraChannels{};
    uint32_t extraMask = 0;
    if (extra != nullptr)
    {
        const int used = StreamsUsed(m_Channels, mask);
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            ChannelInfo info = extra->m_Channels.channels[c];
            if (!info.IsValid() || info.stream + used > 3)
                continue;
            info.stream = uint8_t(info.stream + used);
            extraChannels.channels[c] = info;
            extraMask |= 1u << c;
        }
        defaultStream = used + extra->m_StreamCount;
    }
    ChannelInfo lastTexCoord{};
    bool haveTexCoord = false;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
    {
        const uint32_t bit = 1u << c;
        const ChannelInfo& info = (extraMask & bit) ? extraChannels.channels[c] : m_Channels.channels[c];
        const bool texCoord = c >= kFirstTexCoord && c <= kLastTexCoord;
        if (!(mask & bit))
        {
            if (texCoord && info.IsValid())
            {
                lastTexCoord = info;
                haveTexCoord = true;
            }
            continue;
        }
        if (info.IsValid())
        {
            out.channels[c] = info;
            if (texCoord)
            {
                lastTexCoord = info;
                haveTexCoord = true;
            }
        }
        else if (texCoord && haveTexCoord)
            out.channels[c] = lastTexCoord;
        else
            out.channels[c] = DefaultChannel(c, kDefaultStreamKind, defaultStream);
    }
    return out;
}

ChannelInfoArray MeshVertexFormat::BuildSeparateDefaultChannels(uint32_t mask, int firstFreeStream,
                                                                bool separateNormals) const
{
    ChannelInfoArray out{};
    int streams[2] = {-1, -1};
    int next = firstFreeStream;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= mask; ++c)
    {
        if (!(mask & (1u << c)))
            continue;
        if (m_Channels.channels[c].IsValid())
        {
            out.channels[c] = m_Channels.channels[c];
            continue;
        }
        const int kind = SeparateDefaultKind(c, separateNormals);
        if (streams[kind] < 0)
            streams[kind] = next++;
        // No fifth stream to read it from.
        if (streams[kind] <= 3)
            out.channels[c] = DefaultChannel(c, kind, streams[kind]);
    }
    return out;
}

VertexDeclaration* MeshVertexFormat::GetLayout(GfxDevice& device, uint32_t requestedMask, const MeshVertexFormat* extra)
{
    if (extra != nullptr)
        return device.GetRecentVertexDeclaration(BuildChannels(requestedMask, extra), kMeshDeclarationCache);
    const int slot = GetCacheSlot(requestedMask, m_AvailableMask);
    VertexDeclaration* declaration = m_Declarations[slot].load(std::memory_order_acquire);
    if (declaration != nullptr)
        return declaration;
    declaration = device.GetRecentVertexDeclaration(BuildChannels(GetCanonicalMask(slot, m_AvailableMask), nullptr),
                                                    kMeshDeclarationCache);
    m_Declarations[slot].store(declaration, std::memory_order_release);
    return declaration;
}

void MeshVertexFormat::ForgetDeclarations()
{
    for (std::atomic<VertexDeclaration*>& slot : m_Declarations)
        slot.store(nullptr, std::memory_order_release);
}

MeshVertexFormat* MeshVertexFormatManager::GetFormat(const ChannelInfoArray& channels)
{
    FormatMap& map = Formats();
    std::lock_guard<std::mutex> guard(map.lock);
    auto it = map.formats.lower_bound(channels);
    if (it != map.formats.end() && it->first == channels)
        return it->second;
    MeshVertexFormat* format = new MeshVertexFormat(channels);
    map.formats.emplace_hint(it, channels, format);
    return format;
}

size_t MeshVertexFormatManager::GetFormatCount()
{
    FormatMap& map = Formats();
    std::lock_guard<std::mutex> guard(map.lock);
    return map.formats.size();
}

void MeshVertexFormatManager::ForgetDeclarations()
{
    FormatMap& map = Formats();
    std::lock_guard<std::mutex> guard(map.lock);
    for (auto& entry : map.formats)
        entry.second->ForgetDeclarations();
}

// ---------------------------------------------------------------- layout records

VertexLayoutCache::VertexLayoutCache(uint32_t channelMask) : m_Custom(false), m_ChannelMask(channelMask)
{
    m_Next = g_LayoutList;
    g_LayoutList = this;
}

VertexLayoutCache::VertexLayoutCache(const ChannelInfoArray& channels)
    : m_Custom(true), m_ChannelMask(0), m_Channels(channels)
{
    m_Next = g_LayoutList;
    g_LayoutList = this;
}

void VertexLayoutCache::InitializeAll()
{
    for (VertexLayoutCache* r = g_LayoutList; r != nullptr; r = r->m_Next)
    {
        ChannelInfoArray channels = r->m_Channels;
        if (!r->m_Custom)
        {
            channels = ChannelInfoArray{};
            BuildChannelInfos(channels.channels, r->m_ChannelMask, 0);
        }
        r->m_Format = MeshVertexFormatManager::GetFormat(channels);
    }
}

void VertexLayoutCache::ClearAll()
{
    for (VertexLayoutCache* r = g_LayoutList; r != nullptr; r = r->m_Next)
        r->m_Format = nullptr;
}

VertexDeclaration* VertexLayoutCache::BuildWithSeparateDefaults(const MeshVertexFormat& format, GfxDevice& device,
                                                                uint32_t requestedMask, int firstFreeStream,
                                                                bool separateNormals)
{
    return device.GetRecentVertexDeclaration(
        format.BuildSeparateDefaultChannels(requestedMask, firstFreeStream, separateNormals),
        kSeparateDefaultsDeclarationCache);
}

namespace
{
ChannelInfoArray ExtraStreamChannels()
{
    ChannelInfoArray channels{};
    channels.channels[kFirstTexCoord + 4] = ChannelInfo{0, 0, kVertexFormatFloat, 3};
    return channels;
}
VertexLayoutCache g_ExtraStreamLayout(ExtraStreamChannels());
} // namespace

VertexLayoutCache& GetExtraStreamLayout()
{
    return g_ExtraStreamLayout;
}

// ---------------------------------------------------------------- default channels

bool NeedsDefaultStream(uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available;
    if (missing == 0)
        return false;
    if (missing & kNormalTangentColor)
        return true;
    if (!(missing & kTexCoords) || (available & (1u << kFirstTexCoord)))
        return false;
    if (!(available & kTexCoords))
        return true;
    // A missing coordinate above an available one reuses it.
    return LowestBit(missing & kTexCoords) < LowestBit(available & kTexCoords);
}

uint32_t GetDefaultChannelMask(uint32_t requested, uint32_t available)
{
    const uint32_t missing = requested & ~available;
    uint32_t mask = missing & kNormalTangentColor;
    if ((missing & kTexCoords) && !(available & (1u << kFirstTexCoord)))
        mask |= 1u << kFirstTexCoord;
    return mask;
}

// ---------------------------------------------------------------- draw buffers

void MeshDrawBuffers::AddDefaultStream(GfxDevice& device, uint32_t vertexCount, uint32_t requested, uint32_t available)
{
    if (!NeedsDefaultStream(requested, available) || streamCount >= 4)
        return;
    uint32_t stride = 0;
    GfxBuffer* buffer = device.GetDefaultVertexBuffer(kDefaultStreamKind, int(std::min<uint32_t>(vertexCount, INT32_MAX)),
                                                      stride);
    streams[streamCount].buffer = buffer;
    streams[streamCount].stride = stride;
    ++streamCount;
}

void AddSeparateDefaultStreams(GfxDevice& device, MeshDrawBuffers& out, uint32_t vertexCount, uint32_t requested,
                               uint32_t available, bool separateNormals)
{
    const uint32_t missing = requested & ~available;
    bool added[2] = {false, false};
    for (int c = 0; c < kShaderChannelCount && out.streamCount < 4; ++c)
    {
        if (!(missing & (1u << c)))
            continue;
        const int kind = SeparateDefaultKind(c, separateNormals);
        if (added[kind])
            continue;
        added[kind] = true;
        uint32_t stride = 0;
        GfxBuffer* buffer = device.GetDefaultVertexBuffer(kind, int(std::min<uint32_t>(vertexCount, INT32_MAX)), stride);
        out.streams[out.streamCount++] = VertexStreamSource{buffer, stride};
    }
}

bool MeshDrawBuffers::Build(MeshDrawBuffers& out, GfxDevice& device, const SharedMeshData& mesh,
                            const SharedMeshData* additional, const SharedMeshRenderingData& rendering,
                            const SharedMeshRenderingData* additionalRendering, uint32_t requested,
                            GfxBuffer* extraStream, uint32_t flags)
{
    MeshVertexFormat* format = rendering.m_VertexFormat;
    if (format == nullptr || mesh.m_VertexData.GetVertexCount() == 0)
    {
        out = MeshDrawBuffers();
        return false;
    }
    if (flags == 0)
    {
        out.indexBuffer = rendering.m_IndexBuffer;
        out.streamCount = 0;
    }
    for (int s = 0; s < 4 && out.streamCount < 4 && rendering.m_VertexBuffers[s] != nullptr; ++s)
        out.streams[out.streamCount++] = VertexStreamSource{rendering.m_VertexBuffers[s], rendering.m_VertexStrides[s]};
    uint32_t available = format->GetAvailableMask();
    const MeshVertexFormat* extraFormat = nullptr;

    // An additional mesh without streams leaves the draw as if it were absent.
    if (additional != nullptr && additionalRendering != nullptr && additionalRendering->m_VertexFormat != nullptr &&
        additionalRendering->m_VertexBuffers[0] != nullptr)
    {
        out.streamCount = StreamsUsed(format->GetChannels(), requested);
        int appended = 0;
        if (out.streamCount <= 3)
            for (int s = 0; s < 4 && out.streamCount < 4 && additionalRendering->m_VertexBuffers[s] != nullptr; ++s)
            {
                out.streams[out.streamCount++] =
                    VertexStreamSource{additionalRendering->m_VertexBuffers[s], additionalRendering->m_VertexStrides[s]};
                ++appended;
            }
        if (appended != 0)
        {
            available |= additionalRendering->m_VertexFormat->GetAvailableMask();
            extraFormat = additionalRendering->m_VertexFormat;
        }
    }
    if (extraStream != nullptr)
    {
        out.streamCount = StreamsUsed(format->GetChannels(), requested);
        if (out.streamCount <= 3)
        {
            out.streams[out.streamCount++] = VertexStreamSource{extraStream, rendering.m_VertexStrides[0]};
            const uint32_t bit = 1u << (kFirstTexCoord + 4);
            requested |= bit;
            available |= bit;
            extraFormat = GetExtraStreamLayout().GetFormat();
        }
    }
    if (!(flags & 1))
    {
        out.AddDefaultStream(device, mesh.m_VertexData.GetVertexCount(), requested, available);
        out.declaration = format->GetLayout(device, requested, extraFormat);
    }
    return out.indexBuffer != nullptr || out.streamCount != 0;
}

bool MeshDrawBuffers::BuildForNode(MeshDrawBuffers& out, GfxDevice& device, const MeshNodeData& node,
                                   uint32_t requested, uint32_t flags, bool includeExtraStream)
{
    if (!Build(out, device, *node.meshData, node.additionalMeshData, *node.renderingData, node.additionalRenderingData,
               requested, includeExtraStream ? node.extraStream : nullptr, flags))
        return false;
    if (node.stream0Replacement != nullptr)
    {
        out.streams[0].buffer = node.stream0Replacement;
        out.streamCount = std::max(out.streamCount, 1);
    }
    return true;
}

bool MeshDrawBuffers::GetSubMeshRange(DrawBuffersRange& range, GfxDevice& device, const SharedMeshData& mesh,
                                      int subMesh)
{
    const dynamic_array<SubMesh>& subMeshes = mesh.m_SubMeshes;
    if (subMeshes.empty())
        return false;
    const SubMesh& sm = subMeshes[std::min<size_t>(size_t(std::max(subMesh, 0)), subMeshes.size() - 1)];
    const bool tessellated = device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
    range = DrawBuffersRange();
    range.topology = GfxPrimitiveType(sm.topology);
    range.firstIndexByte = sm.firstByte;
    range.indexCount = sm.indexCount;
    if ((tessellated && sm.topology == kPrimitiveTriangleStrip) || (!tessellated && sm.topology == kPrimitiveQuads))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndexByte = sm.triangulatedFirstByte;
        range.indexCount = sm.triangulatedIndexCount;
    }
    range.baseVertex = sm.baseVertex;
    range.firstVertex = sm.firstVertex;
    range.vertexCount = sm.vertexCount;
    return true;
}

bool MeshDrawBuffers::BuildForSubMesh(MeshDrawBuffers& out, DrawBuffersRange& range, GfxDevice& device,
                                      const MeshNodeData& node, uint32_t requested, int subMesh, uint32_t flags)
{
    return BuildForNode(out, device, node, requested, flags, false) &&
           GetSubMeshRange(range, device, *node.meshData, subMesh);
}
