#include "Runtime/Math/VertexWelding.h"

#include <cmath>
#include <cstring>

namespace
{
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    return u;
}

bool SameAttributes(const WeldAttributes& a, const WeldAttributes& b)
{
    for (int k = 0; k < 4; ++k)
        if (!(std::fabs(a.values[k] - b.values[k]) <= 0.000001f))
            return false;
    for (int k = 4; k < 8; ++k)
        if (Bits(a.values[k]) != Bits(b.values[k]))
            return false;
    return true;
}
} // namespace

bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<WeldAttributes>& attributes,
                  dynamic_array<uint32_t>& indices, dynamic_array<int32_t>& remap)
{
    const size_t n = positions.size();
    const bool withAttributes = !attributes.empty();
    if (withAttributes && attributes.size() != n)
        return false;
    // Out-of-range indices would be remapped through memory past the table.
    for (uint32_t index : indices)
        if (index >= n)
            return false;
    size_t tableSize = 1;
    while (tableSize < n)
        tableSize <<= 1;
    const uint32_t mask = static_cast<uint32_t>(tableSize - 1);
    dynamic_array<int32_t> work(kMemTempAlloc);
    work.resize_initialized(tableSize + n, -1);
    int32_t* heads = work.data();
    int32_t* links = work.data() + tableSize;
    remap.resize_uninitialized(n);
    int32_t unique = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const Vector3f p = positions[i];
        uint32_t h = (Bits(p.x) + 11u * Bits(p.y) - 17u * Bits(p.z)) & 0x7FFFFFFFu;
        const uint32_t bucket = (h ^ (h >> 12) ^ (h >> 22)) & mask;
        int32_t match = -1;
        for (int32_t j = heads[bucket]; j != -1; j = links[j])
        {
            const Vector3f& q = positions[static_cast<size_t>(j)];
            if (q.x == p.x && q.y == p.y && q.z == p.z &&
                (!withAttributes || SameAttributes(attributes[static_cast<size_t>(j)], attributes[i])))
            {
                match = j;
                break;
            }
        }
        if (match != -1)
        {
            remap[i] = match;
            continue;
        }
        remap[i] = unique;
        positions[static_cast<size_t>(unique)] = p;
        if (withAttributes)
            attributes[static_cast<size_t>(unique)] = attributes[i];
        links[unique] = heads[bucket];
        heads[bucket] = unique;
        ++unique;
    }
    if (static_cast<size_t>(unique) == n)
        return false;
    positions.resize_uninitialized(static_cast<size_t>(unique));
    if (withAttributes)
        attributes.resize_uninitialized(static_cast<size_t>(unique));
    for (uint32_t& index : indices)
        index = static_cast<uint32_t>(remap[index]);
    return true;
}

bool WeldVertexPositions(dynamic_array<Vector3f>& positions, dynamic_array<uint32_t>& indices,
                         dynamic_array<int32_t>& remap)
{
    dynamic_array<WeldAttributes> none(kMemTempAlloc);
    return WeldVertices(positions, none, indices, remap);
}
