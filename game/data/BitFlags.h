#pragma once
// A set of 32 flags; key k stands for bit k & 31 (keys 0 and 32 share a bit).
#include <cstdint>

namespace game
{
struct BitFlags
{
    uint32_t bits = 0;

    void Set(int32_t key) { bits |= Bit(key); }
    void Clear(int32_t key) { bits &= ~Bit(key); }
    bool Has(int32_t key) const { return (bits & Bit(key)) != 0; }
    void Assign(const BitFlags& other) { bits = other.bits; }
    bool operator==(const BitFlags& other) const { return bits == other.bits; }

private:
    static uint32_t Bit(int32_t key) { return 1u << (static_cast<uint32_t>(key) & 31u); }
};
} // namespace game
