#pragma once
// Seam until the mesh module lands: the type record of Mesh (class id 43), by which
// built-in resources are named. The real class replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class Mesh
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Mesh", "", "Core", 43, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};
