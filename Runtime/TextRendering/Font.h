#pragma once
// Seam until text rendering lands: the type record of Font (class id 128), by which
// built-in resources are named. The real class replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class Font
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Font", "", "TextRendering", 128, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
