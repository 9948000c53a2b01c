#pragma once
// The geometry asset: vertex channels in up to four streams, an index buffer
// cut into submeshes, bounds, blend shapes, bind poses and the device
// buffers made from them. The geometry and the device buffers are records
// shared copy-on-write with the threads and renderers that draw them.
#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Graphics/Mesh/CollisionMeshData.h"
#include "Runtime/Graphics/Mesh/VertexData.h"
#include "Runtime/Math/Matrix4x4f.h"

class GfxBuffer;
class VertexDeclaration;
class MeshVertexFormat;
struct ColorRGBA32;
struct ColorRGBAf;
struct Vector4f;
class MessageIdentifier;
class Mesh;
struct MeshDrawBuffers;
namespace pxkit
{
class PxConvexMesh;
class PxTriangleMesh;
} // namespace pxkit
namespace Brume
{
class Component;
}

// Told when a mesh it watches goes away or gets new bounds.
class MeshBoundsListener
{
public:
    virtual void OnMeshDeleted(Mesh& mesh) = 0;
    virtual void OnMeshBoundsChanged(Mesh& mesh) = 0;

protected:
    ~MeshBoundsListener() = default;
};

enum MeshIndexFormat : int32_t
{
    kIndexFormat16 = 0,
    kIndexFormat32 = 1,
};

struct SubMesh
{
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    int32_t topology = kPrimitiveTriangles; // a GfxPrimitiveType
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;

    static const char* GetTypeString() { return "SubMesh"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeVertex
{
    Vector3f vertex{0, 0, 0};
    Vector3f normal{0, 0, 0};
    Vector3f tangent{0, 0, 0};
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    core::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    explicit BlendShapeData(MemLabelId label = kMemVertexData);
    dynamic_array<BlendShapeVertex> vertices;
    dynamic_array<MeshBlendShape> shapes;
    dynamic_array<MeshBlendShapeChannel> channels;
    dynamic_array<float> fullWeights;

    void Clear();
    static const char* GetTypeString() { return "BlendShapeData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BoneWeights4
{
    float weight[4];
    int32_t boneIndex[4];

    static const char* GetTypeString() { return "BoneWeights4"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kWeights[4] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static const char* const kIndices[4] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(weight[i], kWeights[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(boneIndex[i], kIndices[i]);
    }
};

// The geometry that a mesh may share with the device and other holders.
struct SharedMeshData
{
    explicit SharedMeshData(MemLabelId label);
    SharedMeshData(MemLabelId label, const SharedMeshData& other);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Destroys the record when the last reference goes.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    uint32_t GetIndexSize() const { return m_IndexFormat == kIndexFormat32 ? 4 : 2; }

    MemLabelId m_Label;
    std::atomic<int> m_RefCount{1};
    VertexData m_VertexData;
    dynamic_array<uint8_t> m_IndexBuffer;
    dynamic_array<SubMesh> m_SubMeshes;
    dynamic_array<Matrix4x4f> m_BindPose;
    dynamic_array<int32_t> m_OneBoneSkin;
    dynamic_array<uint8_t> m_TwoBoneSkin; // 16-byte records
    dynamic_array<BoneWeights4> m_FourBoneSkin;
    int32_t m_IndexFormat = kIndexFormat16;
};

// The device buffers made from a mesh's geometry.
struct SharedMeshRenderingData
{
    explicit SharedMeshRenderingData(MemLabelId label) : m_Label(label) {}
    SharedMeshRenderingData(MemLabelId label, const SharedMeshRenderingData& other);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    MemLabelId m_Label;
    std::atomic<int> m_RefCount{1};
    GfxBuffer* m_IndexBuffer = nullptr;
    GfxBuffer* m_VertexBuffers[kVertexStreamCount] = {};
    uint32_t m_VertexStrides[kVertexStreamCount] = {};
    VertexDeclaration* m_VertexLayout = nullptr;
    MeshVertexFormat* m_VertexFormat = nullptr;
};

extern MessageIdentifier kDidModifyMeshDelete;
extern MessageIdentifier kDidModifyMeshBounds;
extern MessageIdentifier kDidModifyMesh;

// A walk over one vertex channel: its first element and its stream's stride;
// empty (null, 0) when the channel is not in the expected format with at
// least the expected dimension.
template<class T>
struct StridedChannel
{
    uint8_t* data = nullptr;
    uint32_t stride = 0;

    bool IsEmpty() const { return data == nullptr; }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(data + i * stride); }
};
StridedChannel<uint8_t> GetStridedChannel(const VertexData& vd, int channel, int format, int minimumDimension);
template<class T>
StridedChannel<T> GetStridedChannelAs(const VertexData& vd, int channel, int format, int minimumDimension)
{
    const StridedChannel<uint8_t> c = GetStridedChannel(vd, channel, format, minimumDimension);
    return StridedChannel<T>{c.data, c.stride};
}

// The face-normal kernel: each triangle's unnormalised cross product added to
// its three vertices, then every normal normalised (zero stays zero).
void CalculateFaceWeightedNormals(const StridedChannel<Vector3f>& positions, const uint32_t* triangles,
                                  size_t triangleCount, uint32_t vertexCount, const StridedChannel<Vector3f>& normals);

class Mesh : public NamedObject
{
public:
    enum DirtyFlags : uint8_t
    {
        kVerticesDirty = 1,
        kIndicesDirty = 2,
        kDynamic = 4,
        kSecondBufferMode = 8,
    };
    enum UsageFlags : uint32_t
    {
        kCreateConvexOnLoad = 8,
        kCreateTriangleMeshOnLoad = 16,
    };
    static constexpr int kClassVersion = 9;

    Mesh(MemLabelId label, ObjectCreationMode mode);
    ~Mesh() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadThreaded() override;
    bool ExcludedFromReferenceWalk() const override { return true; }

    // Copy on write.
    void UnshareMeshData();
    void UnshareRenderingData();
    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireRenderingData() const;
    const SharedMeshData& GetSharedData() const { return *m_SharedData; }
    // Unshares first.
    SharedMeshData& GetSharedDataForWrite();
    const SharedMeshRenderingData& GetRenderingData() const { return *m_RenderingData; }

    // Vertex layout.
    StreamChannelMasks GetStreamsLayout(uint32_t channelMask) const;
    void ResizeVertices(uint32_t vertexCount, uint32_t channelMask);
    void ResizeVerticesWithFormats(uint32_t vertexCount, uint32_t channelMask, uint32_t recreateChannels,
                                   const VertexChannelFormats& formats);
    void ResizeVerticesWithLayout(uint32_t vertexCount, uint32_t channelMask, uint32_t recreateChannels,
                                  const VertexChannelFormats& formats, const StreamChannelMasks& streams);
    void AddChannels(uint32_t channelMask);
    void SetChannelFormat(int channel, int format, int dimension);
    void RemoveChannels(uint32_t channelMask);
    const VertexData& GetVertexData() const { return m_SharedData->m_VertexData; }
    uint32_t GetVertexCount() const { return m_SharedData->m_VertexData.GetVertexCount(); }
    uint32_t GetAvailableChannels() const { return m_SharedData->m_VertexData.GetChannelMask(); }

    // Dirty flags and notifications.
    void SetChannelsDirty(uint32_t channelMask, bool indicesChanged);
    uint8_t GetDirtyFlags() const { return m_DirtyFlags; }
    void MarkDynamic();
    void AddObjectUser(Brume::Component* user);
    void RemoveObjectUser(Brume::Component* user);
    void NotifyObjectUsers(const MessageIdentifier& message);
    void AddBoundsListener(MeshBoundsListener* listener);
    void RemoveBoundsListener(MeshBoundsListener* listener);
    void NotifyBoundsChanged();

    // Upload.
    void UploadToDevice();
    void UploadMeshData(bool markNoLongerReadable);
    // The streams and declaration of a draw of this mesh (and of the mesh of
    // additional streams, which may be null), uploading pending edits first
    // when the CPU copy is kept.
    bool GetMeshBuffers(MeshDrawBuffers& out, uint32_t requestedMask, const Mesh* additional, uint32_t flags);

    // Index data and submeshes.
    int32_t GetIndexFormat() const { return m_SharedData->m_IndexFormat; }
    size_t GetSubMeshCount() const { return m_SharedData->m_SubMeshes.size(); }
    const SubMesh& GetSubMesh(size_t index) const { return m_SharedData->m_SubMeshes[index]; }
    const uint8_t* GetSubMeshIndexData(size_t index) const;
    uint32_t GetTotalIndexCount() const;
    DrawBuffersRange GetSubMeshDrawRange(size_t index, bool stripsConverted) const;
    void SwapIndexBytes();

    // Geometry editing. Index getters widen to 32 bits; a bad submesh or
    // topology is an error and leaves the vector as described.
    enum SetIndicesFlags : uint32_t
    {
        kIndices16 = 0x1,
        kOnlyResizeIndices = 0x8,
        kWholeMeshSubMesh = 0x10,
        kDontRecalculateBounds = 0x20,
        kDontCheckIndices = 0x40,
    };
    void AppendTriangles(dynamic_array<uint32_t>& out, size_t subMesh, bool applyBaseVertex) const;
    void GetTriangles(dynamic_array<uint32_t>& out, size_t subMesh, bool applyBaseVertex) const;
    void GetAllTriangles(dynamic_array<uint32_t>& out) const;
    void GetIndices(dynamic_array<uint32_t>& out, size_t subMesh, bool applyBaseVertex) const;
    bool SetIndices(const void* indices, uint32_t count, size_t subMesh, int topology, uint32_t flags,
                    int32_t baseVertex);
    bool SetIndices32(const uint32_t* indices, uint32_t count, size_t subMesh, int topology, bool calculateBounds,
                      int32_t baseVertex);
    bool SetIndices16(const uint16_t* indices, uint32_t count, size_t subMesh, int topology, bool calculateBounds,
                      int32_t baseVertex);
    void UpdateSubMeshVertexRange(size_t subMesh);
    bool IndicesWithinVertexCount(uint32_t vertexCount) const;
    void SetIndexFormat(int32_t format);
    void SetSubMeshCount(size_t count, bool recalculateBounds);
    void RecalculateBounds();
    void RecalculateSubMeshBounds(size_t subMesh);
    void SetBounds(const AABB& bounds);
    // Channel setters: an array of another count than the vertices is an
    // error; null or no values remove the channel. Positions may change the count.
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    // Set 0-7, dimension 1-4; anything else is ignored.
    void SetUVs(int set, const float* values, int dimension, uint32_t count);
    // One element per vertex, converted from the stored format.
    void ExtractVertices(Vector3f* out) const;
    void ExtractUVs(int set, float* out, int dimension) const;
    // Channel 0-13 as `dimension` (1-4) floats per vertex.
    void ExtractChannelFloats(int channel, int dimension, float* out) const;
    // "vertices", "normals", ... as messages name the channels.
    static const char* GetChannelName(int channel);
    void ExtractColors32(ColorRGBA32* out) const;
    void ExtractColors(ColorRGBAf* out) const;

    // Area-weighted vertex normals from the triangles of every submesh.
    void RecalculateNormals();

    // This mesh becomes the source with positions, normals and tangents
    // through the matrix (index format included).
    void CopyTransformed(const Mesh& source, const Matrix4x4f& matrix);

    // Clears vertices (keeping the layout unless asked), indices, submeshes
    // (leaving one empty one), bind poses, skin and blend shapes.
    void Clear(bool keepVertexLayout);

    // Skin: the bone weights of every vertex (from the blend channels, in any
    // format); false without blend channels.
    bool GetBoneWeights(dynamic_array<BoneWeights4>& out) const;
    // Count 0 (removes the blend channels) or the vertex count; else an error and false.
    bool SetBoneWeights(const BoneWeights4* weights, uint32_t count);
    // Writes the weights into the blend channels (created when missing);
    // `count` must be 0 or the vertex count.
    void SetBoneWeightsUnchecked(const BoneWeights4* weights, uint32_t count);
    // Kind 1: int32 bone indices; 2: {weight0, weight1, index0, index1}
    // records; 4: BoneWeights4. Null without bone weights.
    const void* GetSkin(int kind);
    // Every bone index of the weights is 0 or more and below boneCount (cached).
    bool VerifyBoneIndices(uint32_t boneCount);
    // One box per bind pose, in bind-pose space; empty after an error when
    // the bone indices are out of range.
    const dynamic_array<BoundsMinMax>& GetCachedBonesBounds();
    core::string GetBlendShapeChannelName(int channel) const;
    int GetBlendShapeChannelIndex(uint32_t nameHash) const;

    // Positions and triangles for collision: every vertex position as three
    // floats (`out` holds the vertex count), the triangle indices of every
    // submesh with its base vertex added (strips and quads as triangles,
    // lines and points give none, a submesh past the index bytes is skipped).
    bool HasVertexData() const;
    void GetVertices(Vector3f* out) const;
    void GetTriangles(dynamic_array<uint32_t>& out) const;
    // Primitives of every submesh by topology.
    uint32_t GetPrimitiveCount() const;
    CollisionMeshData& GetCollisionMeshData() { return m_CollisionMeshData; }
    pxkit::PxTriangleMesh* GetSharedTriangleMesh();
    pxkit::PxConvexMesh* GetSharedConvexMesh();

    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    void SetLocalAABB(const AABB& aabb) { m_LocalAABB = aabb; }
    float GetMeshMetric(int uvSetIndex) const;
    bool GetIsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    uint32_t GetInternalMeshID() const { return m_InternalMeshID; }
    BlendShapeData& GetBlendShapeData() { return m_Shapes; }
    const BlendShapeData& GetBlendShapeData() const { return m_Shapes; }

    // The component's own copy of `mesh` (which may be null): the mesh itself
    // when it already is that copy, else a new mesh ("<name> Instance" with
    // the vertices, or an empty one named after the component).
    static Mesh* InstantiateForComponent(Mesh* mesh, Brume::Component& component);
    int32_t GetOwnerComponentID() const { return m_OwnerComponentID; }

    // The check a loaded mesh gets once, before anything uses its geometry:
    // false after clearing a mesh whose layout, indices or submeshes are out
    // of range (one error names it). Draw ranges that do not cover the
    // indices are recomputed and broken blend shapes dropped.
    bool CheckLoadedData();

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

    uint8_t m_MeshCompression = 0;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint32_t m_MeshUsageFlags = 0;
    dynamic_array<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    float m_MeshMetrics[2] = {1.0f, 1.0f};

private:
    template<class TransferFunction>
    void ReadLegacyChannels(TransferFunction& transfer);
    void Triangulate(dynamic_array<uint8_t>& out);
    bool IndexRangeValid(const SubMesh& sm) const;
    bool SetChannelValues(int channel, VertexChannelFormatPair format, const void* values, uint32_t count);
    uint32_t ReadIndex(const SubMesh& sm, uint32_t i) const;
    AABB ComputeSubMeshBounds(const SubMesh& sm) const;
    void DeleteDeviceBuffers();

    SharedMeshData* m_SharedData = nullptr;
    SharedMeshRenderingData* m_RenderingData = nullptr;
    bool m_IsReadable = true;
    uint8_t m_DirtyFlags = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    BlendShapeData m_Shapes;
    dynamic_array<BoundsMinMax> m_CachedBonesAABB;
    int32_t m_MaxBoneIndex = -1;
    uint32_t m_InternalMeshID = 0;
    int32_t m_OwnerComponentID = 0;
    dynamic_array<Brume::Component*> m_ObjectUsers;
    dynamic_array<MeshBoundsListener*> m_BoundsListeners;
    CollisionMeshData m_CollisionMeshData;
};
