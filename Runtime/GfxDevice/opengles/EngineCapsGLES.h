#pragma once

// The fields of the engine-wide capability record that the GL layer reads,
// in one place so the layer does not depend on the record's layout.

#include <cstdint>

struct EngineCapsGLES
{
    uint32_t maxTextureUnits = 8;
    uint32_t shaderCapabilities = 0;
    bool hasMultisampling = false;
    bool has32BitIndices = true;
    bool hasMipMaxLevel = false;
    int32_t copyTextureSupport = 0;
};

EngineCapsGLES& GetEngineCapsGLES();

constexpr uint32_t kShaderCapsInstancing = 0x800;
constexpr uint32_t kShaderCapsCompute = 0x4000;
