#pragma once

// A CPU copy of a GPU program's plain uniforms and their upload: values are
// compared with the copy so only changed uniforms are sent, and the copy
// starts as quiet NaNs so that any first value counts as a change.

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

struct UniformDescGLES
{
    int32_t identifier;
    int32_t location;
    int32_t arraySize; // 0: not an array
    int32_t baseType;  // 0 float, 5 unsigned integer, others integer
    uint8_t rows;      // 1 vectors and scalars, 4 matrices
    uint8_t columns;   // 1-4
    uint8_t flags;     // bit 1: send a 4x4 matrix as float4 vectors
};
constexpr uint8_t kUniformVectorizedMatrix = 0x2;

struct UniformCacheGLES
{
    struct Entry
    {
        int32_t identifier;
        int32_t valueOffset; // in floats
        int32_t stamp;
    };
    dynamic_array<Entry> entries;
    dynamic_array<float> values;
};

void BuildUniformCache(UniformCacheGLES& cache, const dynamic_array<UniformDescGLES>& uniforms,
                       dynamic_array<int32_t>& locations);
void UploadUniforms(const UniformCacheGLES& cache, int32_t stamp, const dynamic_array<UniformDescGLES>& uniforms,
                    const dynamic_array<int32_t>& locations);
