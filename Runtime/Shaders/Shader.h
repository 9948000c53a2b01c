#pragma once
// Seam until the shader module lands: the type record of Shader (class id 48), by which
// built-in resources are named. The real class replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class Shader
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Shader", "", "Core", 48, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
