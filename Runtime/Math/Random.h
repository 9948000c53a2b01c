#pragma once
#include <cstdint>

// xorshift128 state.
struct Rand
{
    uint32_t x, y, z, w;

    Rand() = default;
    explicit Rand(uint32_t seed) { SetSeed(seed); }

    // Each word follows the last by s·1812433253 + 1 (mod 2^32).
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }

    // Advances the state; returns the new w.
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }

    // A float in [0, 1]: the low 23 bits of the next word over 8388607, so
    // the largest value is exactly 1.
    float GetFloat() { return float(Get() & 0x7FFFFFu) * 1.1920930376e-7f; }
};

// min + (step mod (max - min)) for min < max, min - (step mod (min - max))
// for max < min, min without a step when equal; unsigned 32-bit arithmetic,
// so every range of 32-bit integers works.
inline int32_t RandomIntInRange(Rand& r, int32_t min, int32_t max)
{
    if (min < max)
        return static_cast<int32_t>(static_cast<uint32_t>(min) +
                                    r.Get() % (static_cast<uint32_t>(max) - static_cast<uint32_t>(min)));
    if (max < min)
        return static_cast<int32_t>(static_cast<uint32_t>(min) -
                                    r.Get() % (static_cast<uint32_t>(min) - static_cast<uint32_t>(max)));
    return min;
}

// Four Rand states advanced together, laid out word by word: x of lanes 0-3,
// then y, z and w.
struct RandX4
{
    uint32_t x[4], y[4], z[4], w[4];

    // Lane j gets the state of a Rand seeded with seed + 367·j.
    void SetSeed(uint32_t seed)
    {
        for (uint32_t lane = 0; lane < 4; ++lane)
        {
            const Rand r(seed + 367u * lane);
            x[lane] = r.x;
            y[lane] = r.y;
            z[lane] = r.z;
            w[lane] = r.w;
        }
    }
};

// The process-wide generator, seeded from the clock when the program loads.
// Main thread only: it is shared without a lock.
Rand& GetGlobalRandom();
