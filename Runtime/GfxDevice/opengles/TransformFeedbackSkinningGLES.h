#pragma once

// GPU skinning through transform feedback: a generated vertex program
// multiplies the bind-pose vertices by a pose's bone rows and captures the
// result into the destination buffer while rasterisation is discarded. Jobs
// queue until a flush runs them in one batch, grouped by program.

#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GpuSkinning.h"

class GfxBuffer;
class GfxDeviceGLES;
class GLDispatch;
class VertexDeclaration;
struct VertexStreamSource;
struct GraphicsCapsGLES;

enum TFMethodKind : int32_t
{
    kTFMethodUniform = 0,
    kTFMethodUniformBuffer = 1,
    kTFMethodTexture = 2,
};

// How the bone rows (12 floats a bone) reach the skinning program.
class TFMethod
{
public:
    explicit TFMethod(TFMethodKind k) : kind(k) {}
    virtual ~TFMethod() = default;
    // Writable storage of n floats; null when none could be had.
    virtual float* LockBones(uint32_t floatCount) = 0;
    virtual void UnlockBones() = 0;
    virtual void BindBones(int32_t location) = 0;
    virtual void UnbindBones() = 0;
    virtual bool SupportsBoneCount(uint32_t capacity) const = 0;

    TFMethodKind kind;
};

struct TransformFeedbackSkinPoseBuffer
{
    ~TransformFeedbackSkinPoseBuffer();
    uint32_t boneCapacity = 0;
    TFMethod* method = nullptr;
};

// How the program reads bone indices: as floats, or as the integers meshes store.
enum TFBoneIndexType : uint32_t
{
    kTFBoneIndexFloat = 0,
    kTFBoneIndexInt = 1,
    kTFBoneIndexUInt = 2,
};
// The index type a vertex format is read as.
TFBoneIndexType BoneIndexTypeOfFormat(uint32_t vertexFormat);

uint64_t SkinningProgramKey(uint32_t channels, uint32_t bonesPerVertex, uint32_t kind, uint32_t capacity,
                            uint32_t indexType = kTFBoneIndexFloat);
TFMethod* NewTFMethod(TFMethodKind kind);
// The method a capacity gets first (uniforms, uniform buffer, texture).
TFMethodKind ChooseTFMethodKind(uint32_t capacity, const GraphicsCapsGLES& caps);
std::string BuildSkinningVertexShader(bool es, uint32_t channels, uint32_t bonesPerVertex, uint32_t kind,
                                      uint32_t capacity, uint32_t indexType = kTFBoneIndexFloat);
std::string BuildSkinningFragmentShader(bool es);

TransformFeedbackSkinPoseBuffer* CreateTFSkinPoseBuffer();
// Rounds the capacity up to a multiple of 8, keeps or replaces the method and
// writes the bone rows; false (logged) when the bone storage could not be had.
bool UpdateTFSkinPoseBuffer(TransformFeedbackSkinPoseBuffer& pose, const float* matrices, uint32_t boneCount);
// Queues one job; with flush runs every queued job. False when refused
// (more than four streams, no pose, no destination) or the program failed.
bool SkinOnGPUGLES(GfxDeviceGLES& device, const VertexStreamSource* streams, int streamCount,
                   TransformFeedbackSkinPoseBuffer* pose, GfxBuffer* destination, int vertexCount, int bonesPerVertex,
                   VertexDeclaration* declaration, uint32_t channels, bool flush);
void FlushSkinningJobs(GfxDeviceGLES& device);
void ReleaseSkinningPrograms(GLDispatch& api);
// Read by tests.
size_t SkinningProgramCount();
size_t QueuedSkinningJobCount();
