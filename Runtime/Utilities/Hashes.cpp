#include "Runtime/Utilities/Hashes.h"

#include <cstring>
#include <utility>

namespace
{
inline uint64_t Load64(const uint8_t* p)
{
    uint64_t value;
    std::memcpy(&value, p, 8);
    return value;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

inline uint64_t RotateLeft(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// ---------------------------------------------------------------- Spooky
const uint64_t kSpookyConst = 0xDEADBEEFDEADBEEFull;
const size_t kSpookyVars = 12;
const size_t kSpookyBlock = kSpookyVars * 8; // 96
const size_t kSpookyShortLimit = 2 * kSpookyBlock; // 192

inline void SpookyMix(const uint64_t* data, uint64_t* s)
{
    static const int kRot[12] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (int i = 0; i < 12; ++i)
    {
        s[i] += data[i];
        s[(i + 2) % 12] ^= s[(i + 10) % 12];
        s[(i + 11) % 12] ^= s[i];
        s[i] = RotateLeft(s[i], kRot[i]);
        s[(i + 11) % 12] += s[(i + 1) % 12];
    }
}

inline void SpookyEndPartial(uint64_t* h)
{
    static const int kRot[12] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (int i = 0; i < 12; ++i)
    {
        h[(i + 11) % 12] += h[(i + 1) % 12];
        h[(i + 2) % 12] ^= h[(i + 11) % 12];
        h[(i + 1) % 12] = RotateLeft(h[(i + 1) % 12], kRot[i]);
    }
}

inline void SpookyShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h2 = RotateLeft(h2, 50); h2 += h3; h0 ^= h2;
    h3 = RotateLeft(h3, 52); h3 += h0; h1 ^= h3;
    h0 = RotateLeft(h0, 30); h0 += h1; h2 ^= h0;
    h1 = RotateLeft(h1, 41); h1 += h2; h3 ^= h1;
    h2 = RotateLeft(h2, 54); h2 += h3; h0 ^= h2;
    h3 = RotateLeft(h3, 48); h3 += h0; h1 ^= h3;
    h0 = RotateLeft(h0, 38); h0 += h1; h2 ^= h0;
    h1 = RotateLeft(h1, 37); h1 += h2; h3 ^= h1;
    h2 = RotateLeft(h2, 62); h2 += h3; h0 ^= h2;
    h3 = RotateLeft(h3, 34); h3 += h0; h1 ^= h3;
    h0 = RotateLeft(h0, 5); h0 += h1; h2 ^= h0;
    h1 = RotateLeft(h1, 36); h1 += h2; h3 ^= h1;
}

inline void SpookyShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3)
{
    h3 ^= h2; h2 = RotateLeft(h2, 15); h3 += h2;
    h0 ^= h3; h3 = RotateLeft(h3, 52); h0 += h3;
    h1 ^= h0; h0 = RotateLeft(h0, 26); h1 += h0;
    h2 ^= h1; h1 = RotateLeft(h1, 51); h2 += h1;
    h3 ^= h2; h2 = RotateLeft(h2, 28); h3 += h2;
    h0 ^= h3; h3 = RotateLeft(h3, 9); h0 += h3;
    h1 ^= h0; h0 = RotateLeft(h0, 47); h1 += h0;
    h2 ^= h1; h1 = RotateLeft(h1, 54); h2 += h1;
    h3 ^= h2; h2 = RotateLeft(h2, 32); h3 += h2;
    h0 ^= h3; h3 = RotateLeft(h3, 25); h0 += h3;
    h1 ^= h0; h0 = RotateLeft(h0, 63); h1 += h0;
}

void SpookyShort(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2)
{
    size_t remainder = length % 32;
    uint64_t a = *hash1, b = *hash2, c = kSpookyConst, d = kSpookyConst;
    if (length > 15)
    {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32)
        {
            c += Load64(p);
            d += Load64(p + 8);
            SpookyShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16)
        {
            c += Load64(p);
            d += Load64(p + 8);
            SpookyShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }
    d += uint64_t(length) << 56;
    switch (remainder)
    {
    case 15: d += uint64_t(p[14]) << 48; [[fallthrough]];
    case 14: d += uint64_t(p[13]) << 40; [[fallthrough]];
    case 13: d += uint64_t(p[12]) << 32; [[fallthrough]];
    case 12:
        d += Load32(p + 8);
        c += Load64(p);
        break;
    case 11: d += uint64_t(p[10]) << 16; [[fallthrough]];
    case 10: d += uint64_t(p[9]) << 8; [[fallthrough]];
    case 9: d += uint64_t(p[8]); [[fallthrough]];
    case 8: c += Load64(p); break;
    case 7: c += uint64_t(p[6]) << 48; [[fallthrough]];
    case 6: c += uint64_t(p[5]) << 40; [[fallthrough]];
    case 5: c += uint64_t(p[4]) << 32; [[fallthrough]];
    case 4: c += Load32(p); break;
    case 3: c += uint64_t(p[2]) << 16; [[fallthrough]];
    case 2: c += uint64_t(p[1]) << 8; [[fallthrough]];
    case 1: c += uint64_t(p[0]); break;
    case 0:
        c += kSpookyConst;
        d += kSpookyConst;
        break;
    }
    SpookyShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

// ---------------------------------------------------------------- City
const uint64_t k0 = 0xC3A5C85C97CB3127ull;
const uint64_t k1 = 0xB492B66FBE98F273ull;
const uint64_t k2 = 0x9AE16A3B2F90404Full;
const uint64_t kMul = 0x9DDFEA08EB382D69ull;

inline uint64_t Rotate(uint64_t value, int shift)
{
    return shift == 0 ? value : (value >> shift) | (value << (64 - shift));
}

inline uint64_t ShiftMix(uint64_t value)
{
    return value ^ (value >> 47);
}

inline uint64_t HashLen16(uint64_t u, uint64_t v, uint64_t mul)
{
    uint64_t a = (u ^ v) * mul;
    a ^= (a >> 47);
    uint64_t b = (v ^ a) * mul;
    b ^= (b >> 47);
    b *= mul;
    return b;
}

inline uint64_t HashLen16(uint64_t u, uint64_t v)
{
    return HashLen16(u, v, kMul);
}

uint64_t HashLen0to16(const uint8_t* s, size_t len)
{
    if (len >= 8)
    {
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Load64(s) + k2;
        const uint64_t b = Load64(s + len - 8);
        const uint64_t c = Rotate(b, 37) * mul + a;
        const uint64_t d = (Rotate(a, 25) + b) * mul;
        return HashLen16(c, d, mul);
    }
    if (len >= 4)
    {
        const uint64_t mul = k2 + len * 2;
        const uint64_t a = Load32(s);
        return HashLen16(len + (a << 3), Load32(s + len - 4), mul);
    }
    if (len > 0)
    {
        const uint8_t a = s[0];
        const uint8_t b = s[len >> 1];
        const uint8_t c = s[len - 1];
        const uint32_t y = uint32_t(a) + (uint32_t(b) << 8);
        const uint32_t z = uint32_t(len) + (uint32_t(c) << 2);
        return ShiftMix(y * k2 ^ z * k0) * k2;
    }
    return k2;
}

uint64_t HashLen17to32(const uint8_t* s, size_t len)
{
    const uint64_t mul = k2 + len * 2;
    const uint64_t a = Load64(s) * k1;
    const uint64_t b = Load64(s + 8);
    const uint64_t c = Load64(s + len - 8) * mul;
    const uint64_t d = Load64(s + len - 16) * k2;
    return HashLen16(Rotate(a + b, 43) + Rotate(c, 30) + d, a + Rotate(b + k2, 18) + c, mul);
}

std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(uint64_t w, uint64_t x, uint64_t y, uint64_t z, uint64_t a, uint64_t b)
{
    a += w;
    b = Rotate(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += Rotate(a, 44);
    return std::make_pair(a + z, b + c);
}

std::pair<uint64_t, uint64_t> WeakHashLen32WithSeeds(const uint8_t* s, uint64_t a, uint64_t b)
{
    return WeakHashLen32WithSeeds(Load64(s), Load64(s + 8), Load64(s + 16), Load64(s + 24), a, b);
}

uint64_t HashLen33to64(const uint8_t* s, size_t len)
{
    const uint64_t mul = k2 + len * 2;
    uint64_t a = Load64(s) * k2;
    uint64_t b = Load64(s + 8);
    const uint64_t c = Load64(s + len - 24);
    const uint64_t d = Load64(s + len - 32);
    const uint64_t e = Load64(s + 16) * k2;
    const uint64_t f = Load64(s + 24) * 9;
    const uint64_t g = Load64(s + len - 8);
    const uint64_t h = Load64(s + len - 16) * mul;
    const uint64_t u = Rotate(a + g, 43) + (Rotate(b, 30) + c) * 9;
    const uint64_t v = ((a + g) ^ d) + f + 1;
    const uint64_t w = __builtin_bswap64((u + v) * mul) + h;
    const uint64_t x = Rotate(e + f, 42) + c;
    const uint64_t y = (__builtin_bswap64((v + w) * mul) + g) * mul;
    const uint64_t z = e + f + c;
    a = __builtin_bswap64((x + z) * mul + y) + b;
    b = ShiftMix((z + a) * mul + d + h) * mul;
    return b + x;
}
} // namespace

void SpookyHash128(const void* data, size_t length, uint64_t* seed1, uint64_t* seed2)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (length < kSpookyShortLimit)
    {
        SpookyShort(p, length, seed1, seed2);
        return;
    }
    uint64_t h[12];
    h[0] = h[3] = h[6] = h[9] = *seed1;
    h[1] = h[4] = h[7] = h[10] = *seed2;
    h[2] = h[5] = h[8] = h[11] = kSpookyConst;
    uint64_t block[kSpookyVars];
    const size_t whole = (length / kSpookyBlock) * kSpookyBlock;
    for (size_t offset = 0; offset < whole; offset += kSpookyBlock)
    {
        std::memcpy(block, p + offset, kSpookyBlock);
        SpookyMix(block, h);
    }
    const size_t remainder = length - whole;
    uint8_t last[kSpookyBlock];
    std::memcpy(last, p + whole, remainder);
    std::memset(last + remainder, 0, kSpookyBlock - remainder);
    last[kSpookyBlock - 1] = uint8_t(remainder);
    std::memcpy(block, last, kSpookyBlock);
    for (size_t i = 0; i < kSpookyVars; ++i)
        h[i] += block[i];
    SpookyEndPartial(h);
    SpookyEndPartial(h);
    SpookyEndPartial(h);
    *seed1 = h[0];
    *seed2 = h[1];
}

uint64_t CityHash64(const void* data, size_t length)
{
    const uint8_t* s = static_cast<const uint8_t*>(data);
    size_t len = length;
    if (len <= 32)
        return len <= 16 ? HashLen0to16(s, len) : HashLen17to32(s, len);
    if (len <= 64)
        return HashLen33to64(s, len);

    uint64_t x = Load64(s + len - 40);
    uint64_t y = Load64(s + len - 16) + Load64(s + len - 56);
    uint64_t z = HashLen16(Load64(s + len - 48) + len, Load64(s + len - 24));
    std::pair<uint64_t, uint64_t> v = WeakHashLen32WithSeeds(s + len - 64, len, z);
    std::pair<uint64_t, uint64_t> w = WeakHashLen32WithSeeds(s + len - 32, y + k1, x);
    x = x * k1 + Load64(s);
    len = (len - 1) & ~size_t(63);
    do
    {
        x = Rotate(x + y + v.first + Load64(s + 8), 37) * k1;
        y = Rotate(y + v.second + Load64(s + 48), 42) * k1;
        x ^= w.second;
        y += v.first + Load64(s + 40);
        z = Rotate(z + w.first, 33) * k1;
        v = WeakHashLen32WithSeeds(s, v.second * k1, x + w.first);
        w = WeakHashLen32WithSeeds(s + 32, z + w.second, y + Load64(s + 16));
        std::swap(z, x);
        s += 64;
        len -= 64;
    } while (len != 0);
    return HashLen16(HashLen16(v.first, w.first) + ShiftMix(y) * k1 + z, HashLen16(v.second, w.second) + x);
}
