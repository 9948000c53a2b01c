#pragma once
// Vertex formats of mesh draws: one shared record per distinct channel
// layout with a small cache of device declarations keyed by which default
// channels a draw needs, the static layout records other modules name, and
// the assembly of one mesh draw's streams, declaration and range.
#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

class GfxDevice;
class GfxBuffer;
struct SharedMeshData;
struct SharedMeshRenderingData;
struct MeshNodeData;

class MeshVertexFormat
{
public:
    static constexpr int kCacheSlots = 16;

    explicit MeshVertexFormat(const ChannelInfoArray& channels);

    const ChannelInfoArray& GetChannels() const { return m_Channels; }
    uint32_t GetAvailableMask() const { return m_AvailableMask; }
    int GetStreamCount() const { return m_StreamCount; }

    // The declaration drawing this format's channels for the requested mask;
    // with an extra format (streams after the format's own) nothing is cached.
    VertexDeclaration* GetLayout(GfxDevice& device, uint32_t requestedMask, const MeshVertexFormat* extra);

    // Drops the cached declarations; the device that made them is going away.
    void ForgetDeclarations();

    // Cache slot of a requested mask, and the channel mask its declaration is built for.
    static int GetCacheSlot(uint32_t requestedMask, uint32_t availableMask);
    static uint32_t GetCanonicalMask(int slot, uint32_t availableMask);
    // The descriptors a declaration for exactly `mask` uses.
    ChannelInfoArray BuildChannels(uint32_t mask, const MeshVertexFormat* extra) const;
    // The same without reusing lower texture coordinates: every missing
    // channel reads a default stream (normals and tangents as floats from a
    // second one when asked), each taking the next stream from firstFreeStream.
    ChannelInfoArray BuildSeparateDefaultChannels(uint32_t mask, int firstFreeStream, bool separateNormals) const;

private:
    ChannelInfoArray m_Channels;
    // Filled by any drawing thread: published with release, read with acquire.
    std::atomic<VertexDeclaration*> m_Declarations[kCacheSlots];
    uint32_t m_AvailableMask = 0;
    uint8_t m_StreamCount = 0;
};

namespace MeshVertexFormatManager
{
// The format of a channel list, made on first use; formats live until shutdown.
MeshVertexFormat* GetFormat(const ChannelInfoArray& channels);
size_t GetFormatCount();
// Every format's cached declarations, when the graphics device that made them ends.
void ForgetDeclarations();
} // namespace MeshVertexFormatManager

// A fixed layout some module draws with, resolved at graphics start-up.
class VertexLayoutCache
{
public:
    // One stream of the mask's channels in their default formats.
    explicit VertexLayoutCache(uint32_t channelMask);
    // A layout of its own.
    explicit VertexLayoutCache(const ChannelInfoArray& channels);

    MeshVertexFormat* GetFormat() const { return m_Format; }

    static void InitializeAll();
    static void ClearAll();

    // The declaration of a draw whose default streams the caller binds
    // (AddSeparateDefaultStreams); not kept in the format.
    static VertexDeclaration* BuildWithSeparateDefaults(const MeshVertexFormat& format, GfxDevice& device,
                                                        uint32_t requestedMask, int firstFreeStream,
                                                        bool separateNormals);

private:
    bool m_Custom;
    uint32_t m_ChannelMask;
    MeshVertexFormat* m_Format = nullptr;
    ChannelInfoArray m_Channels{};
    VertexLayoutCache* m_Next = nullptr;
};

// Texture coordinate 4 as three floats at the start of stream 0: a stream
// laid out like a mesh's stream 0 (the previous frame's skinned positions).
VertexLayoutCache& GetExtraStreamLayout();

// Default channels a draw must read from the device's default stream.
bool NeedsDefaultStream(uint32_t requestedMask, uint32_t availableMask);
uint32_t GetDefaultChannelMask(uint32_t requestedMask, uint32_t availableMask);

struct MeshDrawBuffers
{
    GfxBuffer* indexBuffer = nullptr;
    int streamCount = 0;
    VertexStreamSource streams[4];
    VertexDeclaration* declaration = nullptr;

    // Flags bit 0: no default stream and no declaration; any flag keeps the
    // caller's index buffer and streams and appends the mesh's. True when
    // there is an index buffer or a stream.
    static bool Build(MeshDrawBuffers& out, GfxDevice& device, const SharedMeshData& mesh,
                      const SharedMeshData* additional, const SharedMeshRenderingData& rendering,
                      const SharedMeshRenderingData* additionalRendering, uint32_t requestedMask,
                      GfxBuffer* extraStream, uint32_t flags);
    static bool BuildForNode(MeshDrawBuffers& out, GfxDevice& device, const MeshNodeData& node,
                             uint32_t requestedMask, uint32_t flags, bool includeExtraStream);
    // The draw range of a submesh (the last one for an index past it): quads,
    // or strips under a tessellating program, from their triangle lists.
    // False when the mesh has no submeshes.
    static bool GetSubMeshRange(DrawBuffersRange& range, GfxDevice& device, const SharedMeshData& mesh, int subMesh);
    // BuildForNode and the submesh's range; false with nothing to draw.
    static bool BuildForSubMesh(MeshDrawBuffers& out, DrawBuffersRange& range, GfxDevice& device,
                                const MeshNodeData& node, uint32_t requestedMask, int subMesh, uint32_t flags);
    void AddDefaultStream(GfxDevice& device, uint32_t vertexCount, uint32_t requestedMask, uint32_t availableMask);
};

// The default streams BuildWithSeparateDefaults reads, each once, in the
// order the channels first need them.
void AddSeparateDefaultStreams(GfxDevice& device, MeshDrawBuffers& out, uint32_t vertexCount, uint32_t requestedMask,
                               uint32_t availableMask, bool separateNormals);
