#pragma once

// Compute on ES 3.1 and later: programs, uniforms, storage buffers with their
// atomic counters, random-write slots and the barrier bookkeeping.

#include <cstdint>

#include "Runtime/GfxDevice/ComputeResources.h"
#include "Runtime/GfxDevice/opengles/GLHeaders.h"

struct ComputeProgram;

// The device's compute program (handed out as the engine's opaque handle).
struct ComputeProgramGLES
{
    GLuint program = 0;
};

inline ComputeProgramGLES* AsComputeProgramGLES(ComputeProgram* program)
{
    return reinterpret_cast<ComputeProgramGLES*>(program);
}

using ComputeUniformGLES = ComputeUniformDesc;

// The GL bit of a tracked barrier index and the index of a bit (-1: none).
uint32_t BarrierBitGLES(int index);
int BarrierIndexGLES(uint32_t bit);

constexpr int kBarrierVertexAttrib = 0;
constexpr int kBarrierUniform = 2;
constexpr int kBarrierTextureFetch = 3;
constexpr int kBarrierImageAccess = 4;
constexpr int kBarrierCommand = 5;
constexpr int kBarrierTextureUpdate = 7;
constexpr int kBarrierBufferUpdate = 8;
constexpr int kBarrierAtomicCounter = 11;
constexpr int kBarrierShaderStorage = 12;

// Binding value for a buffer bound only for its counter.
constexpr int32_t kNoBufferBinding = 0x7FFFFFFF;
