#pragma once
// Merges vertices that share a position (and, when given, matching
// attributes) before a mesh becomes a collision shape: the arrays are
// compacted in place and the triangle indices rewritten.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Vector3f.h"

// Eight floats per vertex: the first four merge within 1e-6, the last four
// only when bit-identical.
struct WeldAttributes
{
    float values[8];
};

// True when at least one vertex was merged; remap[i] is the new index of old
// vertex i. An index not below the vertex count leaves everything unchanged
// and answers false (callers refuse such meshes first).
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<WeldAttributes>& attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap);
bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices,
                         dynamic_array<int32_t>& remap);
