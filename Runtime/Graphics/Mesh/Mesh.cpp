#include "Runtime/Graphics/Mesh/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/IndexUtilities.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/HandleAllocator.h"
#include "serialize/ObjectSerialization.h"

MessageIdentifier kDidModifyMeshDelete("OnDidModifyMeshDelete", MessageIdentifier::kNativeOnly,
                                       &Mesh::s_TypeRecord);
MessageIdentifier kDidModifyMeshBounds("OnDidModifyMeshBounds", MessageIdentifier::kNativeOnly,
                                       &Mesh::s_TypeRecord);
MessageIdentifier kDidModifyMesh("OnDidModifyMesh", MessageIdentifier::kNativeOnly, &Mesh::s_TypeRecord);

namespace
{
HandleAllocator* g_MeshIDGenerator = nullptr;

void InitializeMeshClass()
{
    g_MeshIDGenerator = new HandleAllocator();
    g_MeshIDGenerator->Init(kMemVertexData);
}
void CleanupMeshClass()
{
    if (g_MeshIDGenerator)
        g_MeshIDGenerator->Destroy();
    delete g_MeshIDGenerator;
    g_MeshIDGenerator = nullptr;
}

const AABB kZeroAABB{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(Mesh, &NamedObject::s_TypeRecord, "Mesh", "", 43, false, InitializeMeshClass, nullptr,
                             CleanupMeshClass)

// ---------------------------------------------------------------- shared records

BlendShapeData::BlendShapeData(MemLabelId label)
    : vertices(label), shapes(label), channels(label), fullWeights(label)
{
}

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}

SharedMeshData::SharedMeshData(MemLabelId label)
    : m_Label(label), m_VertexData(kMemVertexData), m_IndexBuffer(label), m_SubMeshes(label), m_BindPose(label),
      m_OneBoneSkin(label), m_TwoBoneSkin(label), m_FourBoneSkin(label)
{
}

SharedMeshData::SharedMeshData(MemLabelId label, const SharedMeshData& other)
    : m_Label(label), m_VertexData(other.m_VertexData), m_IndexBuffer(label), m_SubMeshes(label), m_BindPose(label),
      m_OneBoneSkin(label), m_TwoBoneSkin(label), m_FourBoneSkin(label), m_IndexFormat(other.m_IndexFormat)
{
    m_IndexBuffer.assign(other.m_IndexBuffer.begin(), other.m_IndexBuffer.end());
    m_SubMeshes.assign(other.m_SubMeshes.begin(), other.m_SubMeshes.end());
    m_BindPose.assign(other.m_BindPose.begin(), other.m_BindPose.end());
    m_OneBoneSkin.assign(other.m_OneBoneSkin.begin(), other.m_OneBoneSkin.end());
    m_TwoBoneSkin.assign(other.m_TwoBoneSkin.begin(), other.m_TwoBoneSkin.end());
    m_FourBoneSkin.assign(other.m_FourBoneSkin.begin(), other.m_FourBoneSkin.end());
}

void SharedMeshData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        BRUME_DELETE(this, label);
    }
}

SharedMeshRenderingData::SharedMeshRenderingData(MemLabelId label, const SharedMeshRenderingData& other)
    : m_Label(label), m_IndexBuffer(other.m_IndexBuffer), m_VertexLayout(other.m_VertexLayout),
      m_VertexFormat(other.m_VertexFormat)
{
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        m_VertexBuffers[s] = other.m_VertexBuffers[s];
        m_VertexStrides[s] = other.m_VertexStrides[s];
    }
}

void SharedMeshRenderingData::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        BRUME_DELETE(this, label);
    }
}

// ---------------------------------------------------------------- construction

Mesh::Mesh(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_BoneNameHashes(label), m_Shapes(label), m_CachedBonesAABB(label),
      m_ObjectUsers(label), m_BoundsListeners(label)
{
    m_SharedData = BRUME_NEW(SharedMeshData, label)(label);
    m_RenderingData = BRUME_NEW(SharedMeshRenderingData, label)(label);
    m_SharedData->m_SubMeshes.push_back(SubMesh());
}

Mesh::~Mesh()
{
    if (m_SharedData)
        m_SharedData->Release();
    if (m_RenderingData)
        m_RenderingData->Release();
}

void Mesh::PrepareForDestroy()
{
    // Colliders drop their shapes before the kit meshes under them go.
    NotifyObjectUsers(kDidModifyMeshDelete);
    m_ObjectUsers.clear();
    dynamic_array<MeshBoundsListener*> listeners(kMemTempAlloc);
    listeners.swap(m_BoundsListeners);
    for (MeshBoundsListener* listener : listeners)
        listener->OnMeshDeleted(*this);
    m_CollisionMeshData.Release();
    if (m_RenderingData)
    {
        UnshareRenderingData();
        DeleteDeviceBuffers();
    }
    m_DirtyFlags |= kVerticesDirty | kIndicesDirty;
    if (m_SharedData)
        m_SharedData->Release();
    if (m_RenderingData)
        m_RenderingData->Release();
    m_SharedData = nullptr;
    m_RenderingData = nullptr;
    if (m_InternalMeshID != 0 && g_MeshIDGenerator)
        g_MeshIDGenerator->FreeIndex(m_InternalMeshID);
    m_InternalMeshID = 0;
}

void Mesh::DeleteDeviceBuffers()
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    for (int s = 0; s < kVertexStreamCount; ++s)
    {
        if (m_RenderingData->m_VertexBuffers[s])
            device.DeleteBuffer(m_RenderingData->m_VertexBuffers[s]);
        m_RenderingData->m_VertexBuffers[s] = nullptr;
        m_RenderingData->m_VertexStrides[s] = 0;
    }
    if (m_RenderingData->m_IndexBuffer)
        device.DeleteBuffer(m_RenderingData->m_IndexBuffer);
    m_RenderingData->m_IndexBuffer = nullptr;
    m_RenderingData->m_VertexLayout = nullptr;
    m_RenderingData->m_VertexFormat = nullptr;
}

void Mesh::AfterLoadThreaded()
{
    m_CollisionMeshData.PrecookFromUsageFlags(*this);
}

void Mesh::AfterLoad(AfterLoadMode /*mode*/)
{
    UploadMeshData(!m_IsReadable);
    if (m_InternalMeshID == 0 && g_MeshIDGenerator)
        m_InternalMeshID = g_MeshIDGenerator->AllocateIndex();
}

// ---------------------------------------------------------------- copy on write

void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = BRUME_NEW(SharedMeshData, GetMemoryLabel())(GetMemoryLabel(), *m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy =
        BRUME_NEW(SharedMeshRenderingData, GetMemoryLabel())(GetMemoryLabel(), *m_RenderingData);
    m_RenderingData->Release();
    m_RenderingData = copy;
}

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMeshRenderingData* Mesh::AcquireRenderingData() const
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

SharedMeshData& Mesh::GetSharedDataForWrite()
{
    UnshareMeshData();
    return *m_SharedData;
}

// ---------------------------------------------------------------- vertex layout

StreamChannelMasks Mesh::GetStreamsLayout(uint32_t mask) const
{
    StreamChannelMasks layout{};
    if ((mask & (1u << kVertexChannelBlendIndices)) || !m_Shapes.channels.empty())
    {
        int s = 0;
        layout.masks[s++] = 0x7;
        if (mask & 0xFF8)
            layout.masks[s++] = 0xFF8;
        layout.masks[s] = 0x3000;
        return layout;
    }
    const StreamChannelMasks current = m_SharedData->m_VertexData.GetStreamChannelMasks();
    uint32_t others = 0;
    for (int s = 1; s < kVertexStreamCount; ++s)
    {
        layout.masks[s] = current.masks[s];
        others |= current.masks[s];
    }
    layout.masks[0] = kAllVertexChannelsMask & ~others;
    return layout;
}

void Mesh::ResizeVertices(uint32_t count, uint32_t mask)
{
    ResizeVerticesWithLayout(count, mask, 0, kDefaultChannelFormats, GetStreamsLayout(mask));
}

void Mesh::ResizeVerticesWithFormats(uint32_t count, uint32_t mask, uint32_t recreate, const VertexChannelFormats& formats)
{
    ResizeVerticesWithLayout(count, mask, recreate, formats, GetStreamsLayout(mask));
}

void Mesh::ResizeVerticesWithLayout(uint32_t count, uint32_t mask, uint32_t recreate, const VertexChannelFormats& formats,
                                    const StreamChannelMasks& streams)
{
    const VertexData& vd = m_SharedData->m_VertexData;
    const uint32_t current = vd.GetChannelMask();
    if (count == vd.GetVertexCount() && recreate == 0 && mask == current)
        return;
    UnshareMeshData();
    m_SharedData->m_VertexData.Resize(count, recreate | (mask & ~current), current & ~mask, streams, formats);
    m_DirtyFlags |= kVerticesDirty;
}

void Mesh::AddChannels(uint32_t mask)
{
    VertexData& vd = m_SharedData->m_VertexData;
    const uint32_t result = vd.GetChannelMask() | mask;
    vd.Resize(vd.GetVertexCount(), mask, 0, GetStreamsLayout(result), kDefaultChannelFormats);
}

void Mesh::SetChannelFormat(int channel, int format, int dimension)
{
    VertexData& vd = m_SharedData->m_VertexData;
    VertexChannelFormats formats{};
    formats.pairs[channel] = {uint8_t(format), uint8_t(dimension)};
    const uint32_t bit = 1u << channel;
    vd.Resize(vd.GetVertexCount(), bit, 0, GetStreamsLayout(vd.GetChannelMask() | bit), formats);
}

void Mesh::RemoveChannels(uint32_t mask)
{
    VertexData& vd = m_SharedData->m_VertexData;
    vd.Resize(vd.GetVertexCount(), 0, mask, GetStreamsLayout(vd.GetChannelMask() & ~mask), kDefaultChannelFormats);
}

// ---------------------------------------------------------------- dirty flags, users

void Mesh::SetChannelsDirty(uint32_t mask, bool indicesChanged)
{
    if (mask != 0)
        m_DirtyFlags |= kVerticesDirty;
    if (indicesChanged)
        m_DirtyFlags |= kIndicesDirty;
    if (indicesChanged || (mask & 1))
    {
        m_CachedBonesAABB.clear(); // bone bounds follow the positions
        m_CollisionMeshData.MarkDirty();
    }
    NotifyObjectUsers(kDidModifyMesh);
}

void Mesh::MarkDynamic()
{
    if (m_DirtyFlags & kDynamic)
        return;
    m_DirtyFlags |= kDynamic;
    SetChannelsDirty(kAllVertexChannelsMask, true);
}

Mesh* Mesh::InstantiateForComponent(Mesh* mesh, Brume::Component& component)
{
    if (mesh != nullptr && mesh->m_OwnerComponentID == component.GetInstanceID())
        return mesh;
    if (!IsWorldPlaying())
        LOG_ERROR_OBJ(component.GetInstanceID(), "Instantiating mesh due to calling MeshFilter.mesh during edit mode. "
                                                 "This will leak meshes. Please use MeshFilter.sharedMesh instead.");
    const bool copy = mesh != nullptr && mesh->GetVertexData().GetDataSize() != 0;
    Mesh* result = mesh;
    if (copy || mesh == nullptr)
        result = static_cast<Mesh*>(
            Object::Produce(&Mesh::s_TypeRecord, &Mesh::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    if (copy)
    {
        CopySerialized(*mesh, *result);
        const core::string name = core::string(mesh->GetName()) + " Instance";
        result->SetName(name.c_str());
        result->m_OwnerComponentID = component.GetInstanceID();
        return result;
    }
    result->SetName(component.GetName());
    result->m_OwnerComponentID = component.GetInstanceID();
    result->AfterLoad(kAfterLoadCreated);
    return result;
}

void Mesh::AddObjectUser(Brume::Component* user)
{
    if (std::find(m_ObjectUsers.begin(), m_ObjectUsers.end(), user) == m_ObjectUsers.end())
        m_ObjectUsers.push_back(user);
}

void Mesh::RemoveObjectUser(Brume::Component* user)
{
    auto it = std::find(m_ObjectUsers.begin(), m_ObjectUsers.end(), user);
    if (it != m_ObjectUsers.end())
        m_ObjectUsers.erase(it);
}

void Mesh::NotifyObjectUsers(const MessageIdentifier& message)
{
    // A user may unregister itself while it handles the message: walk a copy.
    dynamic_array<Brume::Component*> users(kMemTempAlloc);
    users.assign(m_ObjectUsers.begin(), m_ObjectUsers.end());
    MessageData data;
    data.type = &Mesh::s_TypeRecord;
    data.data = this;
    for (Brume::Component* user : users)
        SendMessageToComponent(user, message, data);
}

void Mesh::AddBoundsListener(MeshBoundsListener* listener)
{
    if (std::find(m_BoundsListeners.begin(), m_BoundsListeners.end(), listener) == m_BoundsListeners.end())
        m_BoundsListeners.push_back(listener);
}

void Mesh::RemoveBoundsListener(MeshBoundsListener* listener)
{
    auto it = std::find(m_BoundsListeners.begin(), m_BoundsListeners.end(), listener);
    if (it != m_BoundsListeners.end())
        m_BoundsListeners.erase(it);
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kDidModifyMeshBounds);
    // A listener may remove itself while it is told: walk a copy.
    dynamic_array<MeshBoundsListener*> listeners(kMemTempAlloc);
    listeners.assign(m_BoundsListeners.begin(), m_BoundsListeners.end());
    for (MeshBoundsListener* listener : listeners)
        listener->OnMeshBoundsChanged(*this);
}

// ---------------------------------------------------------------- index data

const uint8_t* Mesh::GetSubMeshIndexData(size_t index) const
{
    const SubMesh& sm = m_SharedData->m_SubMeshes[index];
    if (sm.firstByte >= m_SharedData->m_IndexBuffer.size())
        return nullptr;
    return m_SharedData->m_IndexBuffer.data() + sm.firstByte;
}

uint32_t Mesh::GetTotalIndexCount() const
{
    return uint32_t(m_SharedData->m_IndexBuffer.size() / m_SharedData->GetIndexSize());
}

DrawBuffersRange Mesh::GetSubMeshDrawRange(size_t index, bool stripsConverted) const
{
    const SubMesh& sm = m_SharedData->m_SubMeshes[index];
    DrawBuffersRange r;
    r.topology = GfxPrimitiveType(sm.topology);
    r.firstIndexByte = sm.firstByte;
    r.indexCount = sm.indexCount;
    r.baseVertex = sm.baseVertex;
    r.firstVertex = sm.firstVertex;
    r.vertexCount = sm.vertexCount;
    if ((stripsConverted && sm.topology == kPrimitiveTriangleStrip) || (!stripsConverted && sm.topology == kPrimitiveQuads))
    {
        r.topology = kPrimitiveTriangles;
        r.firstIndexByte = sm.triangulatedFirstByte;
        r.indexCount = sm.triangulatedIndexCount;
    }
    return r;
}

void Mesh::SwapIndexBytes()
{
    UnshareMeshData();
    dynamic_array<uint8_t>& bytes = m_SharedData->m_IndexBuffer;
    const size_t unit = m_SharedData->GetIndexSize();
    for (size_t i = 0; i + unit <= bytes.size(); i += unit)
        std::reverse(bytes.data() + i, bytes.data() + i + unit);
}

float Mesh::GetMeshMetric(int uvSetIndex) const
{
    if (uvSetIndex == 0 || uvSetIndex == 1)
        return m_MeshMetrics[uvSetIndex];
    LOG_ERROR("Invalid uvSetIndex %d for GetMeshMetric on %s", uvSetIndex, GetName());
    return 1.0f;
}

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    SharedMeshData& d = *m_SharedData;
    if (keepVertexLayout)
    {
        const VertexData& vd = d.m_VertexData;
        d.m_VertexData.Resize(0, 0, 0, vd.GetStreamChannelMasks(), vd.GetChannelFormats());
    }
    else
    {
        VertexData empty(d.m_VertexData.GetMemoryLabel());
        d.m_VertexData.Swap(empty);
    }
    d.m_IndexBuffer.clear();
    d.m_SubMeshes.clear();
    d.m_SubMeshes.push_back(SubMesh());
    d.m_BindPose.clear();
    d.m_OneBoneSkin.clear();
    d.m_TwoBoneSkin.clear();
    d.m_FourBoneSkin.clear();
    m_Shapes.Clear();
    m_BoneNameHashes.clear();
    m_CachedBonesAABB.clear();
    m_MaxBoneIndex = -1;
    m_LocalAABB = kZeroAABB;
    m_DirtyFlags |= kVerticesDirty | kIndicesDirty;
    m_CollisionMeshData.MarkDirty();
    NotifyObjectUsers(kDidModifyMesh);
}

// ---------------------------------------------------------------- collision geometry

bool Mesh::HasVertexData() const
{
    const VertexData& vd = m_SharedData->m_VertexData;
    return vd.GetDataPtr() != nullptr && vd.HasChannel(kVertexChannelPosition);
}

void Mesh::GetVertices(Vector3f* out) const
{
    const VertexData& vd = m_SharedData->m_VertexData;
    const uint32_t count = vd.GetVertexCount();
    if (!HasVertexData() || count == 0)
        return;
    const ChannelInfo& c = vd.GetChannel(kVertexChannelPosition);
    if (c.format == kVertexFormatFloat && (c.dimension & 7) == 3)
    {
        const uint8_t* src = vd.GetChannelDataPtr(kVertexChannelPosition);
        const uint32_t stride = vd.GetChannelStride(kVertexChannelPosition);
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(&out[v], src + size_t(v) * stride, sizeof(Vector3f));
        return;
    }
    VertexData positions(kMemTempAlloc);
    positions.InitSingleChannel(count, kVertexChannelPosition, VertexChannelFormatPair{kVertexFormatFloat, 3});
    ConvertVertexChannelsTo(count, 1u << kVertexChannelPosition, vd, vd.GetDataPtr(), positions,
                            reinterpret_cast<uint8_t*>(out));
}

// Cooking reads the triangle topologies only; lines and points are skipped quietly.
void Mesh::GetTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (size_t s = 0; s < GetSubMeshCount(); ++s)
    {
        const int topology = GetSubMesh(s).topology;
        if (topology == kPrimitiveTriangles || topology == kPrimitiveTriangleStrip || topology == kPrimitiveQuads)
            AppendTriangles(out, s, true);
    }
}

uint32_t Mesh::GetPrimitiveCount() const
{
    uint32_t count = 0;
    for (const SubMesh& sm : m_SharedData->m_SubMeshes)
    {
        const uint32_t n = sm.indexCount;
        switch (sm.topology)
        {
        case kPrimitiveTriangles: count += n / 3; break;
        case kPrimitiveTriangleStrip: count += n >= 2 ? n - 2 : 0; break;
        case kPrimitiveQuads: count += n / 4 * 2; break;
        case kPrimitiveLines: count += n / 2; break;
        case kPrimitiveLineStrip: count += n >= 1 ? n - 1 : 0; break;
        case kPrimitivePoints: count += n; break;
        default: break;
        }
    }
    return count;
}

pxkit::PxTriangleMesh* Mesh::GetSharedTriangleMesh()
{
    return static_cast<pxkit::PxTriangleMesh*>(m_CollisionMeshData.GetTriangleMesh(*this));
}

pxkit::PxConvexMesh* Mesh::GetSharedConvexMesh()
{
    return static_cast<pxkit::PxConvexMesh*>(m_CollisionMeshData.GetConvexMesh(*this));
}

// ---------------------------------------------------------------- upload

namespace
{
// Appends a strip's triangles to index bytes; returns their index count.
template <typename I>
uint32_t AppendStrip(const uint8_t* src, uint32_t count, dynamic_array<uint8_t>& out)
{
    dynamic_array<I> strip(kMemTempAlloc), triangles(kMemTempAlloc);
    strip.resize_uninitialized(count);
    std::memcpy(strip.data(), src, size_t(count) * sizeof(I));
    if constexpr (sizeof(I) == 4)
        AppendStripTriangles32(strip.data(), count, triangles);
    else
        AppendStripTriangles16(strip.data(), count, triangles);
    const size_t start = out.size();
    out.resize_initialized(start + triangles.size() * sizeof(I), 0);
    if (!triangles.empty())
        std::memcpy(out.data() + start, triangles.data(), triangles.size() * sizeof(I));
    return uint32_t(triangles.size());
}
} // namespace

void Mesh::Triangulate(dynamic_array<uint8_t>& out)
{
    SharedMeshData& d = *m_SharedData;
    const bool wide = d.m_IndexFormat == kIndexFormat32;
    const uint32_t size = d.GetIndexSize();
    out.assign(d.m_IndexBuffer.begin(), d.m_IndexBuffer.end());
    for (SubMesh& sm : d.m_SubMeshes)
    {
        if (sm.topology != kPrimitiveQuads && sm.topology != kPrimitiveTriangleStrip)
            continue;
        const size_t start = out.size();
        sm.triangulatedFirstByte = uint32_t(start);
        sm.triangulatedIndexCount = 0;
        const uint8_t* src = d.m_IndexBuffer.data() + sm.firstByte;
        if (sm.topology == kPrimitiveQuads && sm.indexCount >= 4)
        {
            const uint32_t groups = sm.indexCount / 4;
            out.resize_initialized(start + size_t(groups) * 6 * size, 0);
            uint8_t* dst = out.data() + start;
            static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
            for (uint32_t g = 0; g < groups; ++g)
                for (int k = 0; k < 6; ++k, dst += size)
                    std::memcpy(dst, src + (size_t(g) * 4 + kOrder[k]) * size, size);
            sm.triangulatedIndexCount = groups * 6;
        }
        else if (sm.topology == kPrimitiveTriangleStrip && sm.indexCount >= 3)
            sm.triangulatedIndexCount = wide ? AppendStrip<uint32_t>(src, sm.indexCount, out)
                                             : AppendStrip<uint16_t>(src, sm.indexCount, out);
    }
}

namespace
{
// Updates a dynamic buffer of the same description in place, else re-creates it.
GfxBuffer* PutBuffer(GfxDevice& device, GfxBuffer* buffer, const GfxBufferDesc& desc, const void* bytes, bool dynamic,
                     const char* name)
{
    if (buffer)
    {
        const GfxBufferDesc& old = buffer->GetDesc();
        if (dynamic && old.size == desc.size && old.target == desc.target && old.mode == desc.mode &&
            old.stride == desc.stride)
        {
            device.UpdateBuffer(buffer, bytes, 0);
            return buffer;
        }
        device.DeleteBuffer(buffer);
    }
    buffer = device.CreateBuffer(desc);
    if (buffer)
    {
        device.UpdateBuffer(buffer, bytes, 0);
        device.SetBufferName(buffer, name);
    }
    return buffer;
}
} // namespace

void Mesh::UploadToDevice()
{
    const Vector3f& c = m_LocalAABB.m_Center;
    const float lengthSq = c.x * c.x + c.y * c.y + c.z * c.z;
    if (!std::isfinite(lengthSq))
    {
        const Vector3f mn = m_LocalAABB.GetMin(), mx = m_LocalAABB.GetMax();
        LOG_ERROR("Mesh '%s': abnormal mesh bounds - most likely it has some invalid vertices (+/-inifinity or NANs) "
                  "due to errors exporting.\nMesh bounds min=(%.2f, %.2f, %.2f), max=(%.2f, %.2f, %.2f). Please make "
                  "sure the mesh is exported without any errors.",
                  GetName(), mn.x, mn.y, mn.z, mx.x, mx.y, mx.z);
        m_LocalAABB = kZeroAABB;
        Clear(true);
        return;
    }
    if (!IsGfxDevicePresent())
        return;

    dynamic_array<uint8_t> triangulated(kMemTempAlloc);
    bool useTriangulated = false;
    if ((m_DirtyFlags & kIndicesDirty) && !m_SharedData->m_IndexBuffer.empty())
    {
        bool needed = false;
        for (const SubMesh& sm : m_SharedData->m_SubMeshes)
            needed |= sm.topology == kPrimitiveQuads || sm.topology == kPrimitiveTriangleStrip;
        if (needed)
        {
            UnshareMeshData();
            Triangulate(triangulated);
            useTriangulated = true;
        }
    }

    SharedMeshData* held = AcquireSharedMeshData();
    GfxDevice& device = GetGfxDevice();
    UnshareRenderingData();
    const bool dynamic = (m_DirtyFlags & kDynamic) != 0;
    const uint32_t mode = dynamic ? 1 : 0;

    if (m_DirtyFlags & kVerticesDirty)
    {
        const VertexData& vd = held->m_VertexData;
        for (int s = 0; s < kVertexStreamCount; ++s)
        {
            const VertexStream& stream = vd.GetStream(s);
            GfxBuffer*& slot = m_RenderingData->m_VertexBuffers[s];
            if (stream.channelMask == 0 || vd.GetVertexCount() == 0 || !vd.GetDataPtr())
            {
                if (slot)
                    device.DeleteBuffer(slot);
                slot = nullptr;
                m_RenderingData->m_VertexStrides[s] = 0;
                continue;
            }
            GfxBufferDesc desc;
            desc.size = uint64_t(vd.GetVertexCount()) * stream.stride;
            desc.target = kGfxBufferTargetVertex;
            desc.mode = mode;
            desc.stride = stream.stride;
            slot = PutBuffer(device, slot, desc, vd.GetDataPtr() + stream.offset, dynamic, GetName());
            m_RenderingData->m_VertexStrides[s] = stream.stride;
        }
        m_RenderingData->m_VertexLayout = device.GetVertexDeclaration(vd.GetChannels());
        m_RenderingData->m_VertexFormat = MeshVertexFormatManager::GetFormat(vd.GetChannels());
    }

    if (m_DirtyFlags & kIndicesDirty)
    {
        const dynamic_array<uint8_t>& bytes = useTriangulated ? triangulated : held->m_IndexBuffer;
        const uint32_t size = held->GetIndexSize();
        GfxBuffer*& slot = m_RenderingData->m_IndexBuffer;
        if (!bytes.empty())
        {
            GfxBufferDesc desc;
            desc.size = bytes.size() / size * size;
            desc.target = kGfxBufferTargetIndex;
            desc.mode = mode;
            desc.stride = size;
            slot = PutBuffer(device, slot, desc, bytes.data(), dynamic, GetName());
        }
        else
        {
            if (slot)
                device.DeleteBuffer(slot);
            slot = nullptr;
        }
    }
    m_DirtyFlags &= ~(kVerticesDirty | kIndicesDirty);
    device.ReleaseSharedMeshData(held);
}

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    m_CachedBonesAABB.clear();
    m_SharedData->m_OneBoneSkin.clear();
    m_SharedData->m_TwoBoneSkin.clear();
    m_MaxBoneIndex = -1;

    const VertexData& vd = m_SharedData->m_VertexData;
    if (vd.GetChannelMask() != 0)
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        VertexChannelFormats formats;
        const uint32_t changed = ChooseSupportedVertexFormats(caps.vertexFormatComponents, caps.skinningCaps, vd, formats);
        if (changed != 0)
        {
            UnshareMeshData();
            m_SharedData->m_VertexData.Resize(vd.GetVertexCount(), changed, 0, GetStreamsLayout(vd.GetChannelMask()),
                                              formats);
            m_DirtyFlags |= kVerticesDirty;
        }
    }
    if (m_DirtyFlags & (kVerticesDirty | kIndicesDirty))
        UploadToDevice();
    if (m_IsReadable || m_SharedData->m_VertexData.HasChannel(kVertexChannelBlendIndices))
        return;
    UnshareMeshData();
    if (!m_KeepVertices)
        m_SharedData->m_VertexData.Deallocate();
    if (!m_KeepIndices)
    {
        dynamic_array<uint8_t> empty(m_SharedData->m_Label);
        m_SharedData->m_IndexBuffer.swap(empty);
    }
}

bool Mesh::GetMeshBuffers(MeshDrawBuffers& out, uint32_t requestedMask, const Mesh* additional, uint32_t flags)
{
    if ((m_IsReadable || m_KeepVertices) && (m_DirtyFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        UploadToDevice();
    MeshDrawBuffers::Build(out, GetGfxDevice(), *m_SharedData, additional ? additional->m_SharedData : nullptr,
                           *m_RenderingData, additional ? additional->m_RenderingData : nullptr, requestedMask, nullptr,
                           flags);
    return true;
}

// ---------------------------------------------------------------- load check

namespace
{
template <typename I>
bool CheckIndices(const uint8_t* bytes, SubMesh& sm, uint32_t vertexCount)
{
    uint32_t lo = UINT32_MAX, hi = 0;
    for (uint32_t i = 0; i < sm.indexCount; ++i)
    {
        I v;
        std::memcpy(&v, bytes + size_t(i) * sizeof(I), sizeof(I));
        if (uint64_t(v) + sm.baseVertex >= vertexCount)
            return false;
        lo = std::min<uint32_t>(lo, v);
        hi = std::max<uint32_t>(hi, v);
    }
    if (sm.indexCount != 0 && (sm.firstVertex > lo || uint64_t(sm.firstVertex) + sm.vertexCount <= hi))
    {
        sm.firstVertex = lo;
        sm.vertexCount = hi - lo + 1;
    }
    return true;
}

bool BlendShapesValid(const BlendShapeData& s, uint32_t vertexCount)
{
    for (const MeshBlendShape& frame : s.shapes)
        if (uint64_t(frame.firstVertex) + frame.vertexCount > s.vertices.size())
            return false;
    for (const MeshBlendShapeChannel& ch : s.channels)
        if (ch.frameIndex < 0 || ch.frameCount < 0 || uint64_t(ch.frameIndex) + uint64_t(ch.frameCount) > s.shapes.size())
            return false;
    if (s.fullWeights.size() < s.shapes.size())
        return false;
    for (const BlendShapeVertex& v : s.vertices)
        if (v.index >= vertexCount)
            return false;
    return true;
}
} // namespace

bool Mesh::CheckLoadedData()
{
    UnshareMeshData();
    SharedMeshData& d = *m_SharedData;
    const VertexData& vd = d.m_VertexData;
    const uint32_t vertexCount = vd.GetVertexCount();
    const char* problem = nullptr;
    const uint32_t size = d.m_IndexFormat == kIndexFormat32 ? 4 : 2;
    if (d.m_IndexFormat != kIndexFormat16 && d.m_IndexFormat != kIndexFormat32)
        problem = "index format";
    else if (d.m_IndexBuffer.size() % size != 0)
        problem = "index byte count";
    else if (!vd.IsLayoutValid(vd.GetDataPtr() ? vd.GetDataSize() : 0) && vertexCount != 0)
        problem = "vertex layout";
    for (size_t i = 0; i < d.m_SubMeshes.size() && !problem; ++i)
    {
        SubMesh& sm = d.m_SubMeshes[i];
        if (sm.topology < kPrimitiveTriangles || sm.topology > kPrimitivePoints)
            problem = "submesh topology";
        else if (uint64_t(sm.firstByte) + uint64_t(sm.indexCount) * size > d.m_IndexBuffer.size())
            problem = "submesh index range";
        else if (sm.firstByte % size != 0)
            problem = "submesh index alignment";
        else if (!(size == 4 ? CheckIndices<uint32_t>(d.m_IndexBuffer.data() + sm.firstByte, sm, vertexCount)
                             : CheckIndices<uint16_t>(d.m_IndexBuffer.data() + sm.firstByte, sm, vertexCount)))
            problem = "index past the vertices";
    }
    if (problem)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Mesh '%s' has corrupt data (%s); it is cleared.", GetName(), problem);
        Clear(false);
        m_LocalAABB = kZeroAABB;
        return false;
    }
    if (!BlendShapesValid(m_Shapes, vertexCount))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Mesh '%s' has corrupt blend shapes; they are dropped.", GetName());
        m_Shapes.Clear();
    }
    return true;
}

// ---------------------------------------------------------------- skin

namespace
{
// Blend weights and indices as BoneWeights4 records: one stream of both channels, default formats.
void InitBoneWeightLayout(VertexData& layout, uint32_t count)
{
    const StreamChannelMasks streams = {{0x3000, 0, 0, 0}};
    layout.SetChannelLayout(count, 0x3000, 0, streams, kDefaultChannelFormats);
}
} // namespace

bool Mesh::GetBoneWeights(dynamic_array<BoneWeights4>& out) const
{
    const VertexData& vd = m_SharedData->m_VertexData;
    if ((vd.GetChannelMask() & 0x3000) == 0 || !vd.GetDataPtr())
        return false;
    VertexData layout(kMemTempAlloc);
    InitBoneWeightLayout(layout, vd.GetVertexCount());
    out.resize_initialized(vd.GetVertexCount(), BoneWeights4{});
    ConvertVertexChannelsTo(vd.GetVertexCount(), vd.GetChannelMask() & 0x3000, vd, vd.GetDataPtr(), layout,
                            reinterpret_cast<uint8_t*>(out.data()));
    if (!vd.HasChannel(kVertexChannelBlendWeights))
        for (BoneWeights4& w : out)
            w.weight[0] = 1.0f;
    return true;
}

bool Mesh::SetBoneWeights(const BoneWeights4* weights, uint32_t count)
{
    if (count != 0 && count != GetVertexCount())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Mesh.boneWeights is out of bounds. The supplied array needs to be the same "
                                       "size as the Mesh.vertices array.");
        return false;
    }
    SetBoneWeightsUnchecked(weights, count);
    m_DirtyFlags |= kVerticesDirty;
    NotifyObjectUsers(kDidModifyMesh);
    return true;
}

void Mesh::SetBoneWeightsUnchecked(const BoneWeights4* weights, uint32_t count)
{
    UnshareMeshData();
    m_CachedBonesAABB.clear();
    m_SharedData->m_OneBoneSkin.clear();
    m_SharedData->m_TwoBoneSkin.clear();
    m_SharedData->m_FourBoneSkin.clear();
    m_MaxBoneIndex = -1;
    if (count == 0)
    {
        RemoveChannels(0x3000);
        return;
    }
    VertexData& vd = m_SharedData->m_VertexData;
    if (count != vd.GetVertexCount())
        return;
    AddChannels(0x3000);
    if (!vd.GetDataPtr())
        return;
    VertexData layout(kMemTempAlloc);
    InitBoneWeightLayout(layout, count);
    ConvertVertexChannelsTo(count, 0x3000, layout, reinterpret_cast<const uint8_t*>(weights), vd, vd.GetDataPtr());
    m_DirtyFlags |= kVerticesDirty;
}

const void* Mesh::GetSkin(int kind)
{
    SharedMeshData& d = *m_SharedData;
    const VertexData& vd = d.m_VertexData;
    if (!vd.HasChannel(kVertexChannelBlendIndices) || !vd.GetDataPtr())
        return nullptr;
    if (kind == 1 && !d.m_OneBoneSkin.empty())
        return d.m_OneBoneSkin.data();
    if (kind == 2 && !d.m_TwoBoneSkin.empty())
        return d.m_TwoBoneSkin.data();
    const BoneWeights4* source = nullptr;
    const ChannelInfo& w = vd.GetChannel(kVertexChannelBlendWeights);
    const ChannelInfo& i = vd.GetChannel(kVertexChannelBlendIndices);
    if (w.format == kVertexFormatFloat && (w.dimension & 7) == 4 && i.format == kVertexFormatUInt32 &&
        (i.dimension & 7) == 4 && vd.GetStream(w.stream & 3).channelMask == 0x3000 && w.offset == 0)
        source = reinterpret_cast<const BoneWeights4*>(vd.GetChannelDataPtr(kVertexChannelBlendWeights));
    else
    {
        if (d.m_FourBoneSkin.empty())
            GetBoneWeights(d.m_FourBoneSkin);
        source = d.m_FourBoneSkin.data();
    }
    const uint32_t n = vd.GetVertexCount();
    if (kind == 4)
        return source;
    if (kind == 1)
    {
        d.m_OneBoneSkin.resize_uninitialized(n);
        for (uint32_t v = 0; v < n; ++v)
            d.m_OneBoneSkin[v] = source[v].boneIndex[0];
        return d.m_OneBoneSkin.data();
    }
    if (kind == 2)
    {
        d.m_TwoBoneSkin.resize_initialized(size_t(n) * 16, 0);
        for (uint32_t v = 0; v < n; ++v)
        {
            const float sum = source[v].weight[0] + source[v].weight[1];
            const float record[2] = {source[v].weight[0] / sum, source[v].weight[1] / sum};
            std::memcpy(d.m_TwoBoneSkin.data() + size_t(v) * 16, record, 8);
            std::memcpy(d.m_TwoBoneSkin.data() + size_t(v) * 16 + 8, source[v].boneIndex, 8);
        }
        return d.m_TwoBoneSkin.data();
    }
    return nullptr;
}

bool Mesh::VerifyBoneIndices(uint32_t boneCount)
{
    if (m_MaxBoneIndex == -2)
        return false;
    if (m_MaxBoneIndex >= 0)
        return uint32_t(m_MaxBoneIndex) < boneCount;
    m_MaxBoneIndex = -2;
    const BoneWeights4* skin = static_cast<const BoneWeights4*>(GetSkin(4));
    int32_t top = 0;
    for (uint32_t v = 0; skin && v < GetVertexCount(); ++v)
        for (int s = 0; s < 4; ++s)
        {
            if (skin[v].boneIndex[s] < 0)
                return false;
            top = std::max(top, skin[v].boneIndex[s]);
        }
    m_MaxBoneIndex = top;
    return uint32_t(top) < boneCount;
}

const dynamic_array<BoundsMinMax>& Mesh::GetCachedBonesBounds()
{
    const dynamic_array<Matrix4x4f>& poses = m_SharedData->m_BindPose;
    const size_t b = poses.size();
    if (m_CachedBonesAABB.size() == b)
        return m_CachedBonesAABB;
    if (!VerifyBoneIndices(uint32_t(b)))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Bone index is not within the number of bones.");
        m_CachedBonesAABB.clear();
        return m_CachedBonesAABB;
    }
    m_CachedBonesAABB.resize_initialized(b, BoundsMinMax::Empty());
    const BoneWeights4* skin = static_cast<const BoneWeights4*>(GetSkin(4));
    const VertexData& vd = m_SharedData->m_VertexData;
    const uint32_t n = vd.GetVertexCount();
    if (!skin || !vd.HasChannel(kVertexChannelPosition))
        return m_CachedBonesAABB;
    dynamic_array<float> positions(kMemTempAlloc);
    positions.resize_initialized(size_t(n) * 3, 0.0f);
    {
        VertexData layout(kMemTempAlloc);
        layout.InitSingleChannel(n, kVertexChannelPosition, {kVertexFormatFloat, 3});
        ConvertVertexChannelsTo(n, 1, vd, vd.GetDataPtr(), layout, reinterpret_cast<uint8_t*>(positions.data()));
    }
    dynamic_array<Vector3f> lo(kMemTempAlloc), hi(kMemTempAlloc);
    lo.resize_uninitialized(n);
    for (uint32_t v = 0; v < n; ++v)
        lo[v] = Vector3f(positions[v * 3], positions[v * 3 + 1], positions[v * 3 + 2]);
    hi.assign(lo.begin(), lo.end());
    // Blend shapes widen each vertex to the box of its original and moved positions.
    for (const BlendShapeVertex& bv : m_Shapes.vertices)
    {
        if (bv.index >= n)
            continue;
        const float* base = positions.data() + size_t(bv.index) * 3;
        const Vector3f q = Vector3f(base[0], base[1], base[2]) + bv.vertex;
        Vector3f& a = lo[bv.index];
        Vector3f& z = hi[bv.index];
        a = Vector3f(std::min(a.x, q.x), std::min(a.y, q.y), std::min(a.z, q.z));
        z = Vector3f(std::max(z.x, q.x), std::max(z.y, q.y), std::max(z.z, q.z));
    }
    for (uint32_t v = 0; v < n; ++v)
        for (int s = 0; s < 4; ++s)
        {
            if (!(skin[v].weight[s] > 0))
                continue;
            const Matrix4x4f& m = poses[size_t(skin[v].boneIndex[s])];
            BoundsMinMax& box = m_CachedBonesAABB[size_t(skin[v].boneIndex[s])];
            box.Encapsulate(m.MultiplyPoint3(lo[v]));
            box.Encapsulate(m.MultiplyPoint3(hi[v]));
        }
    return m_CachedBonesAABB;
}

core::string Mesh::GetBlendShapeChannelName(int channel) const
{
    if (channel < 0 || size_t(channel) >= m_Shapes.channels.size())
        return core::string();
    return m_Shapes.channels[channel].name;
}

int Mesh::GetBlendShapeChannelIndex(uint32_t nameHash) const
{
    for (size_t c = 0; c < m_Shapes.channels.size(); ++c)
        if (m_Shapes.channels[c].nameHash == nameHash)
            return int(c);
    return -1;
}
