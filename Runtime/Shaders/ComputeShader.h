#pragma once
// Seam until the compute-shader module lands: the type record of ComputeShader (class id 72), by which
// built-in resources are named. The real class replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class ComputeShader
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "ComputeShader", "", "Core", 72, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
