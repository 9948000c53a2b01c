#include "Runtime/Graphics/Mesh/SkinDeform.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix4x4f.h"

namespace
{
constexpr float kMinBlendShapeWeight = 0.0001f;
constexpr size_t kHeaderSize = 192;

void AddScaled(uint8_t* p, const Vector3f& delta, float weight)
{
    float v[3];
    std::memcpy(v, p, 12);
    v[0] += delta.x * weight;
    v[1] += delta.y * weight;
    v[2] += delta.z * weight;
    std::memcpy(p, v, 12);
}

// A frame weight as applied: nothing at or below the threshold, at most 1.
bool EffectiveFrameWeight(float& weight)
{
    if (!(weight > kMinBlendShapeWeight))
        return false;
    weight = std::min(weight, 1.0f);
    return true;
}

void ApplyFrame(const BlendShapeData& shapes, int frame, float weight, uint8_t* dst, uint32_t vertexCount,
                uint32_t stride, bool normals, bool tangents)
{
    if (!EffectiveFrameWeight(weight))
        return;
    const MeshBlendShape& f = shapes.shapes[size_t(frame)];
    for (uint32_t e = 0; e < f.vertexCount; ++e)
    {
        const BlendShapeVertex& bv = shapes.vertices[size_t(f.firstVertex) + e];
        if (bv.index >= vertexCount)
            continue;
        uint8_t* p = dst + size_t(bv.index) * stride;
        AddScaled(p, bv.vertex, weight);
        if (normals && f.hasNormals)
        {
            AddScaled(p + 12, bv.normal, weight);
            if (tangents && f.hasTangents)
                AddScaled(p + 24, bv.tangent, weight);
        }
    }
}

// Row r of the blended matrix: out = sum of w_k × M_k.
struct Blended
{
    float m[12]; // rows 0-2 of a 3x4 matrix (column-major source)
    void Set(const Matrix4x4f& a, float w)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[r * 4 + c] = a.Get(r, c) * w;
    }
    void Add(const Matrix4x4f& a, float w)
    {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                m[r * 4 + c] += a.Get(r, c) * w;
    }
    void Point(const float* in, float* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r * 4] * in[0] + m[r * 4 + 1] * in[1] + m[r * 4 + 2] * in[2] + m[r * 4 + 3];
    }
    void Vector(const float* in, float* out) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r * 4] * in[0] + m[r * 4 + 1] * in[1] + m[r * 4 + 2] * in[2];
    }
};

template <int Bones>
void BlendVertex(Blended& b, const uint8_t* influence, const Matrix4x4f* poses)
{
    if constexpr (Bones == 1)
    {
        int32_t i;
        std::memcpy(&i, influence, 4);
        b.Set(poses[i], 1.0f);
    }
    else
    {
        float w[Bones];
        int32_t idx[Bones];
        std::memcpy(w, influence, 4 * Bones);
        std::memcpy(idx, influence + 4 * Bones, 4 * Bones);
        b.Set(poses[idx[0]], w[0]);
        for (int k = 1; k < Bones; ++k)
            b.Add(poses[idx[k]], w[k]);
    }
}

// Bytes of a vertex past the skinned elements are copied as they are.
template <int Bones, bool Normals, bool Tangents>
void SkinKernel(const uint8_t* in, uint8_t* out, uint32_t count, uint32_t stride, const void* influences,
                const Matrix4x4f* poses)
{
    constexpr int kStride = 12 + (Normals ? 12 : 0) + (Tangents ? 16 : 0);
    constexpr int kInfluence = Bones == 1 ? 4 : Bones * 8;
    const uint8_t* inf = static_cast<const uint8_t*>(influences);
    for (uint32_t v = 0; v < count; ++v, in += stride, out += stride, inf += kInfluence)
    {
        if (stride > uint32_t(kStride) && in != out)
            std::memcpy(out + kStride, in + kStride, stride - kStride);
        Blended b;
        BlendVertex<Bones>(b, inf, poses);
        float src[10], dst[10];
        std::memcpy(src, in, kStride);
        b.Point(src, dst);
        if constexpr (Normals)
            b.Vector(src + 3, dst + 3);
        if constexpr (Tangents)
        {
            b.Vector(src + 6, dst + 6);
            dst[9] = src[9];
        }
        std::memcpy(out, dst, kStride);
    }
}

template <int Bones>
void SkinForBones(const uint8_t* in, uint8_t* out, uint32_t count, uint32_t stride, bool normals, bool tangents,
                  const void* influences, const Matrix4x4f* poses)
{
    if (normals && tangents)
        SkinKernel<Bones, true, true>(in, out, count, stride, influences, poses);
    else if (normals)
        SkinKernel<Bones, true, false>(in, out, count, stride, influences, poses);
    else
        SkinKernel<Bones, false, false>(in, out, count, stride, influences, poses);
}
} // namespace

int SelectBlendShapeFrames(const BlendShapeData& shapes, int channel, float weight, BlendShapeFrameWeight out[2])
{
    if (!(weight > kMinBlendShapeWeight))
        return 0;
    const MeshBlendShapeChannel& ch = shapes.channels[size_t(channel)];
    if (ch.frameCount <= 0)
        return 0;
    const int f0 = ch.frameIndex;
    const float full = shapes.fullWeights[size_t(f0)];
    if (weight < full || ch.frameCount == 1)
    {
        out[0] = {f0, weight / full};
        return 1;
    }
    int k = f0;
    while (k + 1 < f0 + ch.frameCount && shapes.fullWeights[size_t(k) + 1] < weight)
        ++k;
    if (k + 1 >= f0 + ch.frameCount)
    {
        // Past the last frame's full weight: the last frame applies fully.
        out[0] = {k, 1.0f};
        return 1;
    }
    const float t = (weight - shapes.fullWeights[size_t(k)]) /
                    (shapes.fullWeights[size_t(k) + 1] - shapes.fullWeights[size_t(k)]);
    out[0] = {k, 1.0f - t};
    out[1] = {k + 1, t};
    return 2;
}

void ApplyBlendShapes(const BlendShapeData& shapes, const float* weights, int weightCount, const uint8_t* src,
                      uint8_t* dst, uint32_t vertexCount, uint32_t stride, bool normals, bool tangents)
{
    std::memcpy(dst, src, size_t(vertexCount) * stride);
    const int channels = std::min(weightCount, int(shapes.channels.size()));
    for (int c = 0; c < channels; ++c)
    {
        BlendShapeFrameWeight frames[2];
        const int n = SelectBlendShapeFrames(shapes, c, weights[c], frames);
        for (int i = 0; i < n; ++i)
            ApplyFrame(shapes, frames[i].frame, frames[i].weight, dst, vertexCount, stride, normals, tangents);
    }
}

void ApplyBlendShapesToPoints(const BlendShapeData& shapes, const float* weights, int weightCount,
                              const uint32_t indices[4], float positions[12], float* normals)
{
    const int channels = std::min(weightCount, int(shapes.channels.size()));
    for (int c = 0; c < channels; ++c)
    {
        BlendShapeFrameWeight frames[2];
        const int n = SelectBlendShapeFrames(shapes, c, weights[c], frames);
        for (int i = 0; i < n; ++i)
        {
            float weight = frames[i].weight;
            if (!EffectiveFrameWeight(weight))
                continue;
            const MeshBlendShape& f = shapes.shapes[size_t(frames[i].frame)];
            const BlendShapeVertex* first = shapes.vertices.data() + f.firstVertex;
            const BlendShapeVertex* last = first + f.vertexCount;
            for (int k = 0; k < 4; ++k)
            {
                const BlendShapeVertex* e = std::lower_bound(
                    first, last, indices[k], [](const BlendShapeVertex& v, uint32_t index) { return v.index < index; });
                if (e == last || e->index != indices[k])
                    continue;
                positions[k] += e->vertex.x * weight;
                positions[4 + k] += e->vertex.y * weight;
                positions[8 + k] += e->vertex.z * weight;
                if (normals != nullptr && f.hasNormals)
                {
                    normals[k] += e->normal.x * weight;
                    normals[4 + k] += e->normal.y * weight;
                    normals[8 + k] += e->normal.z * weight;
                }
            }
        }
    }
}

void SkinVerticesScalar(const uint8_t* in, uint8_t* out, uint32_t count, uint32_t stride, bool normals, bool tangents,
                        int bones, const void* influences, const Matrix4x4f* poses)
{
    if (count < 1)
        return;
    tangents = tangents && normals; // tangents without normals: the position-only kernel
    if (bones == 4)
        SkinForBones<4>(in, out, count, stride, normals, tangents, influences, poses);
    else if (bones == 2)
        SkinForBones<2>(in, out, count, stride, normals, tangents, influences, poses);
    else
        SkinForBones<1>(in, out, count, stride, normals, tangents, influences, poses);
}

SkinDeformRecord* SkinDeformRecord::Create(int boneCount, int blendShapeCount)
{
    const size_t poses = 64 * size_t(std::max(boneCount, 1));
    const size_t size = kHeaderSize + poses + 4 * size_t(std::max(blendShapeCount, 0));
    static_assert(sizeof(SkinDeformRecord) <= kHeaderSize, "the header fits its 192 bytes");
    void* block = BRUME_MALLOC_ALIGNED(kMemTempJobAlloc, size, 64);
    if ((reinterpret_cast<uintptr_t>(block) & 63) != 0)
        LOG_WITH_MODE(0x11, 0, "cachedPose should be cache line aligned");
    std::memset(block, 0, kHeaderSize);
    SkinDeformRecord* r = new (block) SkinDeformRecord();
    r->releaseAfterJob = true;
    r->refCount.store(1, std::memory_order_relaxed);
    r->boneCount = boneCount;
    r->blendShapeCount = blendShapeCount;
    r->poses = reinterpret_cast<Matrix4x4f*>(static_cast<uint8_t*>(block) + kHeaderSize);
    r->blendShapeWeights =
        blendShapeCount > 0 ? reinterpret_cast<float*>(static_cast<uint8_t*>(block) + kHeaderSize + poses) : nullptr;
    return r;
}

void SkinDeformRecord::Release(SkinDeformRecord* r)
{
    if (!r || r->refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    r->dependency.WaitAndClear();
    if (r->sharedMesh)
        r->sharedMesh->Release();
    r->~SkinDeformRecord();
    BRUME_FREE(kMemTempJobAlloc, r);
}

void SkinDeformRecord::RunJob(void* data)
{
    SkinDeformRecord* r = static_cast<SkinDeformRecord*>(data);
    if (r->mappedOutput)
        r->outVertices = static_cast<uint8_t*>(r->mappedOutput);
    r->Deform();
    if (r->releaseAfterJob)
        Release(r);
}

void SkinDeformRecord::Deform()
{
    dependency.WaitAndClear();
    if (!outVertices || !inVertices)
        return;
    // The kernels read and write position[, normal[, tangent]] floats only.
    const uint32_t needed = 12 + (hasNormals ? 12 : 0) + (hasNormals && hasTangents ? 16 : 0);
    const size_t bytes = size_t(vertexCount) * vertexStride;
    if (blendShapeCount == 0 && boneCount == 0)
    {
        std::memcpy(outVertices, inVertices, bytes);
        if (vertexStride < 12)
            return;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            float p[3], q[3];
            std::memcpy(p, inVertices + size_t(v) * vertexStride, 12);
            for (int r = 0; r < 3; ++r)
                q[r] = poses[0].Get(r, 0) * p[0] + poses[0].Get(r, 1) * p[1] + poses[0].Get(r, 2) * p[2];
            std::memcpy(outVertices + size_t(v) * vertexStride, q, 12);
        }
        return;
    }
    const uint8_t* source = inVertices;
    uint8_t* temporary = nullptr;
    if (blendShapeCount > 0 && blendShapes)
    {
        temporary = static_cast<uint8_t*>(BRUME_MALLOC(kMemTempAlloc, std::max<size_t>(bytes, 1)));
        ApplyBlendShapes(*blendShapes, blendShapeWeights, blendShapeCount, inVertices, temporary, vertexCount,
                         vertexStride, hasNormals, hasTangents);
        source = temporary;
        if (boneCount == 0)
            std::memcpy(outVertices, temporary, bytes);
    }
    if (boneCount > 0 && vertexStride >= needed)
        SkinVerticesScalar(source, outVertices, vertexCount, vertexStride, hasNormals, hasTangents, bonesPerVertex,
                           influences, poses);
    if (temporary)
        BRUME_FREE(kMemTempAlloc, temporary);
}
