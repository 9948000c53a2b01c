#pragma once
// Seam until materials land: the type record of Material (class id 21) and
// the engine's default material, of which there is none yet. The real class
// replaces this file.
#include "Runtime/BaseClasses/TypeRecord.h"

class Material
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "Material", "", "Core", 21, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};

inline Material* GetDefaultMaterial()
{
    return nullptr;
}
