#pragma once
// Seam until the shader property sheet lands: the stored layout that readers
// of a sheet's values walk, and nothing else. The real class replaces this file.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

// Property types in section order.
enum ShaderPropertyType
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
};

class ShaderPropertySheet
{
public:
    // A built-in property name has this bit set and its index in the low 30 bits.
    static constexpr int32_t kBuiltinNameBit = 1 << 30;
    // Descriptor bits 0-19: byte offset of the value in m_Values.
    static constexpr uint32_t kValueOffsetMask = 0xFFFFF;

    // Properties of type t occupy the indices m_Offsets[t] .. m_Offsets[t + 1] - 1.
    int32_t m_Offsets[6] = {};
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<uint8_t> m_Values;
};
