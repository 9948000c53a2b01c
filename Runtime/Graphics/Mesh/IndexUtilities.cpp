#include "Runtime/Graphics/Mesh/IndexUtilities.h"

namespace
{
template <typename S>
uint32_t CountStrip(const S* s, uint32_t n)
{
    uint32_t count = 0;
    for (uint32_t j = 0; j + 2 < n; ++j)
        if (s[j] != s[j + 1] && s[j + 1] != s[j + 2] && s[j] != s[j + 2])
            ++count;
    return count;
}

template <typename S, typename D>
void StripToTriangles(const S* s, uint32_t n, D* dst)
{
    for (uint32_t j = 0; j + 2 < n; ++j)
    {
        const S a = s[j], b = s[j + 1], c = s[j + 2];
        if (a == b || b == c || a == c)
            continue;
        const bool odd = (j & 1) != 0;
        *dst++ = D(odd ? b : a);
        *dst++ = D(odd ? a : b);
        *dst++ = D(c);
    }
}

template <typename S, typename D>
void AppendStrip(const S* s, uint32_t n, dynamic_array<D>& dst)
{
    const size_t old = dst.size();
    dst.resize_initialized(old + size_t(CountStrip(s, n)) * 3, D(0));
    StripToTriangles(s, n, dst.data() + old);
}
} // namespace

bool Stripify(const uint32_t* /*indices*/, uint32_t /*count*/, dynamic_array<uint32_t>& out)
{
    out.clear();
    return false;
}

uint32_t CountStripTriangles16(const uint16_t* strip, uint32_t count)
{
    return CountStrip(strip, count);
}
uint32_t CountStripTriangles32(const uint32_t* strip, uint32_t count)
{
    return CountStrip(strip, count);
}
void StripToTriangles16(const uint16_t* strip, uint32_t count, uint16_t* dst)
{
    StripToTriangles(strip, count, dst);
}
void StripToTriangles16To32(const uint16_t* strip, uint32_t count, uint32_t* dst)
{
    StripToTriangles(strip, count, dst);
}
void StripToTriangles32(const uint32_t* strip, uint32_t count, uint32_t* dst)
{
    StripToTriangles(strip, count, dst);
}
void AppendStripTriangles16(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& dst)
{
    AppendStrip(strip, count, dst);
}
void AppendStripTriangles16To32(const uint16_t* strip, uint32_t count, dynamic_array<uint32_t>& dst)
{
    AppendStrip(strip, count, dst);
}
void AppendStripTriangles32(const uint32_t* strip, uint32_t count, dynamic_array<uint32_t>& dst)
{
    AppendStrip(strip, count, dst);
}
