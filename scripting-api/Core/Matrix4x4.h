#pragma once
// Matrix4x4 and Hash128 value types: the fields the engine reads, and what
// the core API uses of them.
#include <cstdint>

#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
// Sixteen floats, column by column (m<row><column>).
struct Matrix4x4
{
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;

    // The projective transform of (point, 1).
    Vector3 MultiplyPoint(Vector3 point) const;
};

struct Hash128
{
    uint64_t u64_0 = 0;
    uint64_t u64_1 = 0;

    // Pairs of hex digits fill the bytes; shorter than 2 characters gives 0.
    static Hash128 Parse(sys::String* text);
    sys::String* ToString() const;
    bool operator==(const Hash128& other) const { return u64_0 == other.u64_0 && u64_1 == other.u64_1; }
};

static_assert(sizeof(Matrix4x4) == 64 && sizeof(Hash128) == 16, "engine layouts");
} // namespace BrumeEngine

BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Matrix4x4)
BRUME_SCRIPT_VALUE_TYPE(BrumeEngine::Hash128)
