#pragma once
// CPU deformation of one skinned mesh: weighted blend shapes, then up to
// four bone matrices per vertex, over vertices laid out as position[,
// normal[, tangent]] floats (stride 12, 24 or 40).
#include <atomic>
#include <cstdint>

#include "Runtime/Jobs/JobCompletionHandle.h"

struct BlendShapeData;
struct SharedMeshData;
class Matrix4x4f;

// One frame of a channel applied with a weight, as chosen for a channel weight.
struct BlendShapeFrameWeight
{
    int frame;
    float weight;
};
// The (at most two) frames a channel weight applies; returns how many.
int SelectBlendShapeFrames(const BlendShapeData& shapes, int channel, float weight, BlendShapeFrameWeight out[2]);

// Copies the source vertices to dst, then adds every channel's frames.
// Entries whose vertex index is not below vertexCount are skipped.
void ApplyBlendShapes(const BlendShapeData& shapes, const float* weights, int weightCount, const uint8_t* src,
                      uint8_t* dst, uint32_t vertexCount, uint32_t stride, bool normals, bool tangents);

// The same frames applied to four vertices in structure-of-arrays form
// (positions x0-x3, y0-y3, z0-z3; normals likewise, or null): each frame's
// entry for a vertex is found by its sorted vertex index.
void ApplyBlendShapesToPoints(const BlendShapeData& shapes, const float* weights, int weightCount,
                              const uint32_t indices[4], float positions[12], float* normals);

struct SkinDeformRecord
{
    void* mappedOutput;
    const uint8_t* inVertices;
    uint8_t* outVertices;
    uint32_t vertexStride;
    const void* influences;
    int32_t bonesPerVertex;
    int32_t boneCount;
    uint32_t vertexCount;
    bool hasNormals;
    bool hasTangents;
    Matrix4x4f* poses;
    float* blendShapeWeights;
    int32_t blendShapeCount;
    const BlendShapeData* blendShapes;
    JobCompletionHandle dependency;
    bool releaseAfterJob;
    SharedMeshData* sharedMesh;
    std::atomic<int> refCount;

    // bone count B, blend-shape count S: poses for max(B, 1) matrices, then S weights.
    static SkinDeformRecord* Create(int boneCount, int blendShapeCount);
    static void Release(SkinDeformRecord* record);
    static void RunJob(void* record);
    void Deform();
};

// The scalar kernels: vertexCount vertices from in to out, each `stride`
// bytes (at least 12, 24 or 40 for the elements skinned), blending
// `bonesPerVertex` (1, 2, 4) matrices per vertex. Exactly vertexCount ×
// stride bytes are written.
void SkinVerticesScalar(const uint8_t* in, uint8_t* out, uint32_t vertexCount, uint32_t stride, bool normals,
                        bool tangents, int bonesPerVertex, const void* influences, const Matrix4x4f* poses);
