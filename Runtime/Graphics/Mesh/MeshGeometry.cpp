// Editing a mesh's geometry: triangles and indices per submesh, the submesh
// table and index format, bounds and transformed copies.
// Every writer unshares first, so holders of the old geometry keep it whole.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Graphics/Mesh/IndexUtilities.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const AABB kZeroBounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};

struct MinMax
{
    Vector3f min{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity(),
                 std::numeric_limits<float>::infinity()};
    Vector3f max{-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                 -std::numeric_limits<float>::infinity()};
    bool any = false;
    void Add(const Vector3f& p)
    {
        for (int k = 0; k < 3; ++k)
        {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
        any = true;
    }
    AABB Bounds() const { return any ? AABB((min + max) * 0.5f, (max - min) * 0.5f) : kZeroBounds; }
};

Vector3f ReadPosition(const VertexData& vd, uint32_t vertex)
{
    Vector3f p;
    std::memcpy(&p.x, vd.GetChannelDataPtr(0) + size_t(vertex) * vd.GetChannelStride(0), 12);
    return p;
}

bool HasFloatPositions(const VertexData& vd)
{
    const ChannelInfo& c = vd.GetChannels().channels[0];
    return vd.GetDataPtr() != nullptr && c.format == kVertexFormatFloat && (c.dimension & 7) >= 3;
}
} // namespace

bool Mesh::IndexRangeValid(const SubMesh& sm) const
{
    return uint64_t(sm.firstByte) + uint64_t(sm.indexCount) * m_SharedData->GetIndexSize() <=
           m_SharedData->m_IndexBuffer.size();
}

uint32_t Mesh::ReadIndex(const SubMesh& sm, uint32_t i) const
{
    const uint8_t* at = m_SharedData->m_IndexBuffer.data() + sm.firstByte + size_t(i) * m_SharedData->GetIndexSize();
    if (m_SharedData->m_IndexFormat == kIndexFormat32)
    {
        uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
    uint16_t v;
    std::memcpy(&v, at, 2);
    return v;
}

void Mesh::AppendTriangles(dynamic_array<uint32_t>& out, size_t subMesh, bool applyBaseVertex) const
{
    if (subMesh >= GetSubMeshCount())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Failed getting triangles. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sm = GetSubMesh(subMesh);
    if (!IndexRangeValid(sm))
        return;
    const size_t start = out.size();
    dynamic_array<uint32_t> raw(kMemTempAlloc);
    raw.resize_uninitialized(sm.indexCount);
    for (uint32_t i = 0; i < sm.indexCount; ++i)
        raw[i] = ReadIndex(sm, i);
    switch (sm.topology)
    {
        case kPrimitiveTriangles:
            out.insert(out.end(), raw.begin(), raw.begin() + (sm.indexCount / 3) * 3);
            break;
        case kPrimitiveQuads:
            // A remainder of fewer than four indices is dropped.
            for (uint32_t q = 0; q + 4 <= sm.indexCount; q += 4)
            {
                const uint32_t tri[6] = {raw[q], raw[q + 1], raw[q + 2], raw[q], raw[q + 2], raw[q + 3]};
                out.insert(out.end(), tri, tri + 6);
            }
            break;
        case kPrimitiveTriangleStrip:
            AppendStripTriangles32(raw.data(), sm.indexCount, out);
            break;
        default:
            LOG_ERROR_OBJ(GetInstanceID(), "Failed getting triangles. Submesh topology is lines or points.");
            return;
    }
    if (applyBaseVertex)
        for (size_t i = start; i < out.size(); ++i)
            out[i] += sm.baseVertex;
}

void Mesh::GetTriangles(dynamic_array<uint32_t>& out, size_t subMesh, bool applyBaseVertex) const
{
    out.clear();
    AppendTriangles(out, subMesh, applyBaseVertex);
}

void Mesh::GetAllTriangles(dynamic_array<uint32_t>& out) const
{
    out.clear();
    for (size_t s = 0; s < GetSubMeshCount(); ++s)
        AppendTriangles(out, s, true);
}

void Mesh::GetIndices(dynamic_array<uint32_t>& out, size_t subMesh, bool applyBaseVertex) const
{
    out.clear();
    if (subMesh >= GetSubMeshCount())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Failed getting indices. Submesh index is out of bounds.");
        return;
    }
    const SubMesh& sm = GetSubMesh(subMesh);
    if (!IndexRangeValid(sm))
        return;
    out.resize_uninitialized(sm.indexCount);
    for (uint32_t i = 0; i < sm.indexCount; ++i)
        out[i] = ReadIndex(sm, i) + (applyBaseVertex ? sm.baseVertex : 0);
}

bool Mesh::SetIndices(const void* indices, uint32_t count, size_t subMesh, int topology, uint32_t flags,
                      int32_t baseVertex)
{
    UnshareMeshData();
    SharedMeshData& d = *m_SharedData;
    if (indices == nullptr && count != 0 && !(flags & kOnlyResizeIndices))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "failed setting triangles. triangles is NULL");
        return false;
    }
    if (subMesh >= d.m_SubMeshes.size())
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Failed setting triangles. Submesh index is out of bounds.");
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        LOG_ERROR_OBJ(GetInstanceID(),
                      "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.");
        return false;
    }
    const bool sixteen = (flags & kIndices16) != 0;
    auto input = [&](uint32_t i) -> uint32_t {
        if (sixteen)
        {
            uint16_t v;
            std::memcpy(&v, static_cast<const uint8_t*>(indices) + size_t(i) * 2, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, static_cast<const uint8_t*>(indices) + size_t(i) * 4, 4);
        return v;
    };
    if (!(flags & (kOnlyResizeIndices | kDontCheckIndices)))
    {
        const uint64_t vertices = GetVertexCount();
        for (uint32_t i = 0; i < count; ++i)
            if (int64_t(input(i)) + baseVertex >= int64_t(vertices) || int64_t(input(i)) + baseVertex < 0)
            {
                LOG_ERROR_OBJ(GetInstanceID(),
                              "Failed setting triangles. Some indices are referencing out of bounds vertices. "
                              "IndexCount: %d, VertexCount: %d",
                              int(count), int(vertices));
                return false;
            }
    }
    const uint32_t size = d.GetIndexSize();
    SubMesh& sm = d.m_SubMeshes[subMesh];
    const size_t oldBytes = size_t(sm.indexCount) * size, newBytes = size_t(count) * size;
    const size_t rangeEnd = std::min<size_t>(sm.firstByte + oldBytes, d.m_IndexBuffer.size());
    if (newBytes <= oldBytes)
        d.m_IndexBuffer.erase(d.m_IndexBuffer.begin() + (rangeEnd - (oldBytes - newBytes)),
                              d.m_IndexBuffer.begin() + rangeEnd);
    else
        d.m_IndexBuffer.insert(d.m_IndexBuffer.begin() + rangeEnd, newBytes - oldBytes, uint8_t(0));
    sm.indexCount = count;
    sm.topology = topology;
    for (size_t s = subMesh + 1; s < d.m_SubMeshes.size(); ++s)
        d.m_SubMeshes[s].firstByte = d.m_SubMeshes[s - 1].firstByte + size * d.m_SubMeshes[s - 1].indexCount;
    if (!(flags & kOnlyResizeIndices))
        for (uint32_t i = 0; i < count; ++i)
        {
            const uint32_t v = input(i);
            uint8_t* at = d.m_IndexBuffer.data() + sm.firstByte + size_t(i) * size;
            if (size == 4)
                std::memcpy(at, &v, 4);
            else
            {
                const uint16_t low = uint16_t(v); // a 32-bit index keeps its low 16 bits
                std::memcpy(at, &low, 2);
            }
        }
    if (flags & kWholeMeshSubMesh)
    {
        SubMesh& first = d.m_SubMeshes[0];
        first.baseVertex = uint32_t(baseVertex);
        first.firstVertex = 0;
        first.vertexCount = GetVertexCount();
        first.localAABB = m_LocalAABB;
    }
    else
    {
        sm.baseVertex = uint32_t(baseVertex);
        UpdateSubMeshVertexRange(subMesh);
        if (!(flags & kDontRecalculateBounds))
        {
            sm.localAABB = ComputeSubMeshBounds(sm);
            NotifyBoundsChanged();
        }
    }
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::SetIndices32(const uint32_t* indices, uint32_t count, size_t subMesh, int topology, bool calculateBounds,
                        int32_t baseVertex)
{
    return SetIndices(indices, count, subMesh, topology, calculateBounds ? 0u : uint32_t(kDontRecalculateBounds),
                      baseVertex);
}

bool Mesh::SetIndices16(const uint16_t* indices, uint32_t count, size_t subMesh, int topology, bool calculateBounds,
                        int32_t baseVertex)
{
    return SetIndices(indices, count, subMesh, topology,
                      kIndices16 | (calculateBounds ? 0u : uint32_t(kDontRecalculateBounds)), baseVertex);
}

void Mesh::UpdateSubMeshVertexRange(size_t subMesh)
{
    SubMesh& sm = m_SharedData->m_SubMeshes[subMesh];
    if (sm.indexCount == 0 || !IndexRangeValid(sm))
    {
        sm.baseVertex = sm.firstVertex = sm.vertexCount = 0;
        return;
    }
    uint32_t lo = std::numeric_limits<uint32_t>::max(), hi = 0;
    for (uint32_t i = 0; i < sm.indexCount; ++i)
    {
        const uint32_t v = ReadIndex(sm, i);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    sm.firstVertex = lo;
    sm.vertexCount = hi - lo + 1;
}

bool Mesh::IndicesWithinVertexCount(uint32_t vertexCount) const
{
    if (m_SharedData->m_IndexBuffer.empty())
        return true;
    for (const SubMesh& sm : m_SharedData->m_SubMeshes)
    {
        if (!IndexRangeValid(sm))
            return false;
        for (uint32_t i = 0; i < sm.indexCount; ++i)
            if (uint64_t(ReadIndex(sm, i)) + sm.baseVertex >= vertexCount)
                return false;
    }
    return true;
}

void Mesh::SetIndexFormat(int32_t format)
{
    if (format == m_SharedData->m_IndexFormat)
        return;
    UnshareMeshData();
    m_SharedData->m_SubMeshes.clear();
    m_SharedData->m_SubMeshes.push_back(SubMesh());
    m_SharedData->m_IndexBuffer.clear();
    m_SharedData->m_IndexBuffer.shrink_to_fit();
    m_SharedData->m_IndexFormat = format;
}

void Mesh::SetSubMeshCount(size_t count, bool recalculateBounds)
{
    UnshareMeshData();
    SharedMeshData& d = *m_SharedData;
    if (count == 0)
    {
        d.m_IndexBuffer.clear();
        d.m_SubMeshes.clear();
        return;
    }
    if (count < d.m_SubMeshes.size())
    {
        d.m_IndexBuffer.resize_uninitialized(std::min<size_t>(d.m_SubMeshes[count].firstByte, d.m_IndexBuffer.size()));
        d.m_SubMeshes.resize_uninitialized(count);
        return;
    }
    if (count > d.m_SubMeshes.size())
    {
        SubMesh added;
        added.firstByte = uint32_t(d.m_IndexBuffer.size());
        d.m_SubMeshes.resize_initialized(count, added);
        if (recalculateBounds)
            RecalculateBounds();
    }
}

AABB Mesh::ComputeSubMeshBounds(const SubMesh& sm) const
{
    const VertexData& vd = GetVertexData();
    if (sm.indexCount == 0 || !HasFloatPositions(vd) || !IndexRangeValid(sm))
        return kZeroBounds;
    MinMax box;
    for (uint32_t i = 0; i < sm.indexCount; ++i)
    {
        const uint64_t v = uint64_t(ReadIndex(sm, i)) + sm.baseVertex;
        if (v < vd.GetVertexCount())
            box.Add(ReadPosition(vd, uint32_t(v)));
    }
    return box.Bounds();
}

void Mesh::RecalculateBounds()
{
    UnshareMeshData();
    const VertexData& vd = GetVertexData();
    MinMax box;
    if (HasFloatPositions(vd))
        for (uint32_t v = 0; v < vd.GetVertexCount(); ++v)
            box.Add(ReadPosition(vd, v));
    for (const BlendShapeVertex& b : m_Shapes.vertices)
        if (b.index < vd.GetVertexCount() && HasFloatPositions(vd))
            box.Add(ReadPosition(vd, b.index) + b.vertex);
    m_LocalAABB = box.Bounds();
    for (SubMesh& sm : m_SharedData->m_SubMeshes)
        sm.localAABB = ComputeSubMeshBounds(sm);
    NotifyBoundsChanged();
}

void Mesh::RecalculateSubMeshBounds(size_t subMesh)
{
    if (subMesh >= GetSubMeshCount())
        return;
    UnshareMeshData();
    SubMesh& sm = m_SharedData->m_SubMeshes[subMesh];
    sm.localAABB = ComputeSubMeshBounds(sm);
    NotifyBoundsChanged();
}

void Mesh::SetBounds(const AABB& bounds)
{
    m_LocalAABB = bounds;
    NotifyBoundsChanged();
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& m)
{
    UnshareMeshData();
    const VertexData& src = source.GetVertexData();
    SharedMeshData& d = *m_SharedData;
    d.m_VertexData.CopyWithLayout(kMemVertexData, src, src.GetChannelMask(), src.GetStreamChannelMasks(),
                                  src.GetChannelFormats());
    VertexData& vd = d.m_VertexData;
    Matrix4x4f inverse;
    const bool invertible = m.InvertFull(inverse);
    auto normalised = [](float x, float y, float z, float out[3]) {
        const float length = std::sqrt(x * x + y * y + z * z);
        for (int k = 0; k < 3; ++k)
            out[k] = length > 0.00001f ? (k == 0 ? x : k == 1 ? y : z) / length : 0.0f;
    };
    const uint32_t count = vd.GetVertexCount();
    const ChannelInfoArray& channels = vd.GetChannels();
    if (vd.GetDataPtr() != nullptr)
        for (uint32_t v = 0; v < count; ++v)
        {
            if (channels.channels[0].format == kVertexFormatFloat && (channels.channels[0].dimension & 7) >= 3)
            {
                float* p = reinterpret_cast<float*>(vd.GetChannelDataPtr(0) + size_t(v) * vd.GetChannelStride(0));
                const Vector3f t = m.MultiplyPoint3(Vector3f(p[0], p[1], p[2]));
                std::memcpy(p, &t.x, 12);
            }
            if (channels.channels[1].format == kVertexFormatFloat && (channels.channels[1].dimension & 7) >= 3)
            {
                float* n = reinterpret_cast<float*>(vd.GetChannelDataPtr(1) + size_t(v) * vd.GetChannelStride(1));
                float r[3] = {0, 0, 0};
                // The inverse transpose keeps normals perpendicular under non-uniform scale.
                for (int row = 0; row < 3 && invertible; ++row)
                    r[row] = inverse.Get(0, row) * n[0] + inverse.Get(1, row) * n[1] + inverse.Get(2, row) * n[2];
                normalised(r[0], r[1], r[2], n);
            }
            if (channels.channels[2].format == kVertexFormatFloat && (channels.channels[2].dimension & 7) >= 3)
            {
                float* t = reinterpret_cast<float*>(vd.GetChannelDataPtr(2) + size_t(v) * vd.GetChannelStride(2));
                const Vector3f r = m.MultiplyVector3(Vector3f(t[0], t[1], t[2]));
                normalised(r.x, r.y, r.z, t);
            }
        }
    const SharedMeshData& s = source.GetSharedData();
    d.m_IndexBuffer.assign(s.m_IndexBuffer.begin(), s.m_IndexBuffer.end());
    d.m_SubMeshes.assign(s.m_SubMeshes.begin(), s.m_SubMeshes.end());
    // The index bytes only read right in their own format.
    d.m_IndexFormat = s.m_IndexFormat;
    m_LocalAABB = source.GetLocalAABB();
    m_CachedBonesAABB.clear();
    d.m_OneBoneSkin.clear();
    d.m_TwoBoneSkin.clear();
    m_MaxBoneIndex = -1;
    SetChannelsDirty(src.GetChannelMask(), true);
}

// ---------------------------------------------------------------- channels

namespace
{
const char* const kChannelNames[kVertexChannelCount] = {"vertices", "normals", "tangents", "colors", "uv",
                                                        "uv2",      "uv3",     "uv4",      "uv5",    "uv6",
                                                        "uv7",      "uv8",     "weights",  "indices"};

// The vertices' values of one channel into `out` as `format` x dimension,
// converted from whatever the mesh stores.
void ExtractChannel(const VertexData& vd, int channel, VertexChannelFormatPair format, void* out)
{
    const uint32_t n = vd.GetVertexCount();
    if (n == 0 || vd.GetDataPtr() == nullptr)
        return;
    VertexData layout(kMemTempAlloc);
    layout.InitSingleChannel(n, channel, format);
    ConvertVertexChannelsTo(n, 1u << channel, vd, vd.GetDataPtr(), layout, static_cast<uint8_t*>(out));
}
} // namespace

bool Mesh::SetChannelValues(int channel, VertexChannelFormatPair format, const void* values, uint32_t count)
{
    UnshareMeshData();
    const uint32_t bit = 1u << channel;
    if (values == nullptr || count == 0)
    {
        if (GetAvailableChannels() & bit)
            ResizeVerticesWithLayout(GetVertexCount(), GetAvailableChannels() & ~bit, 0, kDefaultChannelFormats,
                                     GetStreamsLayout(GetAvailableChannels() & ~bit));
        SetChannelsDirty(bit, false);
        return true;
    }
    if (count != GetVertexCount())
    {
        LOG_ERROR("Mesh.%s is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.",
                  kChannelNames[channel]);
        return false;
    }
    VertexChannelFormats formats = kDefaultChannelFormats;
    formats.pairs[channel] = format;
    const uint32_t mask = GetAvailableChannels() | bit;
    ResizeVerticesWithLayout(count, mask, bit, formats, GetStreamsLayout(mask));
    VertexData& vd = m_SharedData->m_VertexData;
    const size_t element = size_t(GetVertexFormatSize(format.format)) * format.dimension;
    const uint32_t stride = vd.GetChannelStride(channel);
    uint8_t* dst = vd.GetChannelDataPtr(channel);
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(dst + size_t(v) * stride, static_cast<const uint8_t*>(values) + v * element, element);
    SetChannelsDirty(bit, false);
    return true;
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    const uint32_t old = GetVertexCount();
    if (count < old && !IndicesWithinVertexCount(count))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Mesh.vertices is too small. The supplied vertex array has less vertices than "
                                       "are referenced by the triangles array.");
        return;
    }
    UnshareMeshData();
    const uint32_t others = GetAvailableChannels() & ~1u;
    if (count != old)
    {
        ResizeVerticesWithLayout(count, others | 1u, 0, kDefaultChannelFormats, GetStreamsLayout(others | 1u));
        // Grown vertices of the other channels read defaults (white colours, zeros).
        if (count > old && old != 0 && others != 0)
            m_SharedData->m_VertexData.SetDefaultValues(old, count - old, others);
    }
    VertexChannelFormats formats = kDefaultChannelFormats;
    ResizeVerticesWithLayout(count, others | 1u, 1u, formats, GetStreamsLayout(others | 1u));
    VertexData& vd = m_SharedData->m_VertexData;
    if (count != 0 && positions != nullptr)
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(vd.GetChannelDataPtr(0) + size_t(v) * vd.GetChannelStride(0), &positions[v].x, 12);
    SetChannelsDirty(1u, false);
    if (count != old)
        RecalculateBounds();
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    SetChannelValues(1, kDefaultChannelFormats.pairs[1], normals, count);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    SetChannelValues(2, kDefaultChannelFormats.pairs[2], tangents, count);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    SetChannelValues(3, kDefaultChannelFormats.pairs[3], colors, count);
}

void Mesh::SetColors(const ColorRGBAf* colors, uint32_t count)
{
    SetChannelValues(3, VertexChannelFormatPair{kVertexFormatFloat, 4}, colors, count);
}

void Mesh::SetUVs(int set, const float* values, int dimension, uint32_t count)
{
    if (set < 0 || set > 7 || dimension < 1 || dimension > 4)
        return;
    SetChannelValues(4 + set, VertexChannelFormatPair{kVertexFormatFloat, uint8_t(dimension)}, values, count);
}

void Mesh::ExtractVertices(Vector3f* out) const
{
    ExtractChannel(GetVertexData(), 0, VertexChannelFormatPair{kVertexFormatFloat, 3}, out);
}

void Mesh::ExtractUVs(int set, float* out, int dimension) const
{
    if (set >= 0 && set <= 7)
        ExtractChannelFloats(4 + set, dimension, out);
}

void Mesh::ExtractChannelFloats(int channel, int dimension, float* out) const
{
    if (channel < 0 || channel >= kVertexChannelCount || dimension < 1 || dimension > 4)
        return;
    ExtractChannel(GetVertexData(), channel, VertexChannelFormatPair{kVertexFormatFloat, uint8_t(dimension)}, out);
}

const char* Mesh::GetChannelName(int channel)
{
    return channel >= 0 && channel < kVertexChannelCount ? kChannelNames[channel] : "";
}

void Mesh::ExtractColors32(ColorRGBA32* out) const
{
    ExtractChannel(GetVertexData(), 3, VertexChannelFormatPair{kVertexFormatColor, 4}, out);
}

void Mesh::ExtractColors(ColorRGBAf* out) const
{
    const VertexData& vd = GetVertexData();
    if (vd.GetChannels().channels[3].format == kVertexFormatColor)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.resize_uninitialized(size_t(vd.GetVertexCount()) * 4);
        ExtractChannel(vd, 3, VertexChannelFormatPair{kVertexFormatColor, 4}, bytes.data());
        float* f = reinterpret_cast<float*>(out);
        for (size_t i = 0; i < bytes.size(); ++i)
            f[i] = bytes[i] / 255.0f;
        return;
    }
    ExtractChannel(vd, 3, VertexChannelFormatPair{kVertexFormatFloat, 4}, out);
}

// ---------------------------------------------------------------- normals

StridedChannel<uint8_t> GetStridedChannel(const VertexData& vd, int channel, int format, int minimumDimension)
{
    const ChannelInfo& c = vd.GetChannels().channels[channel];
    if (vd.GetDataPtr() == nullptr || c.format != format || (c.dimension & 7) < minimumDimension ||
        (c.dimension & 7) == 0)
        return StridedChannel<uint8_t>();
    return StridedChannel<uint8_t>{vd.GetChannelDataPtr(channel), vd.GetChannelStride(channel)};
}

void CalculateFaceWeightedNormals(const StridedChannel<Vector3f>& positions, const uint32_t* triangles,
                                  size_t triangleCount, uint32_t vertexCount, const StridedChannel<Vector3f>& normals)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        normals[v] = Vector3f(0, 0, 0);
    for (size_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t* tri = triangles + t * 3;
        if (tri[0] >= vertexCount || tri[1] >= vertexCount || tri[2] >= vertexCount)
            continue;
        const Vector3f p0 = positions[tri[0]];
        const Vector3f a = positions[tri[1]] - p0, b = positions[tri[2]] - p0;
        // Unnormalised: a triangle counts in proportion to its area.
        const Vector3f face(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
        for (int k = 0; k < 3; ++k)
            normals[tri[k]] = normals[tri[k]] + face;
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const Vector3f n = normals[v];
        const float squared = n.x * n.x + n.y * n.y + n.z * n.z;
        if (squared != 0.0f)
            normals[v] = n * (1.0f / std::sqrt(squared));
    }
}

void Mesh::RecalculateNormals()
{
    UnshareMeshData();
    const uint32_t count = GetVertexCount();
    if (count == 0)
        return;
    // Positions and normals in their default float formats (stored others are converted).
    const uint32_t mask = GetAvailableChannels() | 0x3;
    uint32_t recreate = 0;
    for (int c = 0; c < 2; ++c)
    {
        const ChannelInfo& info = GetVertexData().GetChannels().channels[c];
        if ((info.dimension & 7) != 0 && (info.format != kVertexFormatFloat || (info.dimension & 7) != 3))
            recreate |= 1u << c;
    }
    ResizeVerticesWithLayout(count, mask, recreate, kDefaultChannelFormats, GetStreamsLayout(mask));
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    GetAllTriangles(triangles);
    const VertexData& vd = GetVertexData();
    CalculateFaceWeightedNormals(GetStridedChannelAs<Vector3f>(vd, 0, kVertexFormatFloat, 3), triangles.data(),
                                 triangles.size() / 3, count, GetStridedChannelAs<Vector3f>(vd, 1, kVertexFormatFloat, 3));
    SetChannelsDirty(0x2, false);
}
