#pragma once
// Attributes a class's type record may carry: TypeRecord::attributes points
// at TypeRecord::attributeCount pointers to TypeAttribute.
#include <cstdint>

enum class TypeAttributeKind : int32_t
{
    // data: an int32 count followed by that many former class identifiers.
    FormerClassIds = 1,
    // data: one former class identifier (int32).
    FormerClassId = 2,
};

struct TypeAttribute
{
    TypeAttributeKind kind;
    const void* data;
};
