#pragma once
// Seam until the sprite module lands: the type record of Sprite (class id 213), by which
// built-in resources are named. The real class replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class Sprite
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Sprite", "", "Core", 213, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
