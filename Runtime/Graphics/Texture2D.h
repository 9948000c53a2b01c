#pragma once
// Seam until the texture module lands: the type record of Texture2D (class id 28), by which
// built-in resources are named. The real class replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class Texture2D
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Texture2D", "", "Core", 28, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
