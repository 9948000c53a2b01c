#pragma once

// The records the device's GPU skinning entry points take (their interface
// passes them untyped): the pose job that fills a skin pose and the source of
// one skinning job.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Jobs/JobCompletionHandle.h"

class VertexDeclaration;
struct VertexStreamSource;

// Bit 0: capture positions, bit 1: normals, bit 2: tangents.
enum SkinChannelFlags : uint32_t
{
    kSkinPosition = 1,
    kSkinNormal = 2,
    kSkinTangent = 4,
};

// The pose job's shared record: the job fills the matrices (16 floats each,
// column by column) and signals its fence; the upload drops one reference.
struct SkinPoseJobData
{
    JobCompletionHandle fence;
    const float* matrices = nullptr;
    uint32_t boneCount = 0;
    int32_t refCount = 1;
    MemLabelId label;
};

// What the device's SkinOnGPU slot receives as its skin source.
struct SkinOnGPUArgs
{
    const VertexStreamSource* streams = nullptr;
    int streamCount = 0;
    int vertexCount = 0;
    int bonesPerVertex = 1;
    VertexDeclaration* declaration = nullptr;
    uint32_t channels = kSkinPosition;
    bool flush = true;
};

