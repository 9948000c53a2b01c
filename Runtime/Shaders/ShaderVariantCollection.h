#pragma once
// Seam until the shader module lands: the type record of
// ShaderVariantCollection (class id 200), by which the graphics settings name
// the collections they warm up. No collection loads yet, so references to one
// resolve to none and warming up does nothing. The real class replaces this
// file.
#include "Runtime/BaseClasses/TypeRecord.h"

class ShaderVariantCollection
{
public:
    static inline TypeRecord s_TypeRecord{nullptr, nullptr, "ShaderVariantCollection", "", "Core", 200, 0,
                                          kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
};

// No collection loads yet.
inline ShaderVariantCollection* ResolveShaderVariantCollection(int32_t /*instanceID*/)
{
    return nullptr;
}

inline void WarmUpShaderVariantCollection(ShaderVariantCollection& /*collection*/)
{
}
