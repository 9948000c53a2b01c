#pragma once
// The hash functions of the engine's open-addressing containers, and the
// core::hash / core::equal_to functors that pick them per key type.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Containers/ContainersFwd.h"

// Robert Jenkins' 32-bit integer hash (the six-step add/shift/xor form).
constexpr uint32_t JenkinsIntHash(uint32_t a)
{
    a = (a + 0x7ed55d16u) + (a << 12);
    a = (a ^ 0xc761c23cu) ^ (a >> 19);
    a = (a + 0x165667b1u) + (a << 5);
    a = (a + 0xd3a2646cu) ^ (a << 9);
    a = (a + 0xfd7046c5u) + (a << 3);
    a = (a ^ 0xb55a4f09u) ^ (a >> 16);
    return a;
}

// 64-bit keys: each half hashed and folded with its own upper 16 bits.
constexpr uint32_t JenkinsInt64Hash(uint64_t key)
{
    uint32_t lo = JenkinsIntHash(static_cast<uint32_t>(key));
    uint32_t hi = JenkinsIntHash(static_cast<uint32_t>(key >> 32));
    return (lo ^ (lo >> 16)) ^ (hi ^ (hi >> 16));
}

constexpr uint32_t kFNV1aOffsetBasis = 0x811c9dc5u;
constexpr uint32_t kFNV1aPrime = 16777619u;

inline uint32_t FNV1aHash32(const void* data, size_t length)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    uint32_t h = kFNV1aOffsetBasis;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ bytes[i]) * kFNV1aPrime;
    return h;
}

inline uint32_t FNV1aHash32(const char* text)
{
    uint32_t h = kFNV1aOffsetBasis;
    for (; *text != '\0'; ++text)
        h = (h ^ static_cast<unsigned char>(*text)) * kFNV1aPrime;
    return h;
}

// Low 32 bits of the address times a 64-bit odd constant.
inline uint32_t PointerHash(const void* p)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p) * 0x106689d45497fdb5ull);
}

namespace core
{
template<typename T>
struct hash
{
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "no core::hash for this key type");
    uint32_t operator()(T value) const
    {
        if constexpr (sizeof(T) > 4)
            return JenkinsInt64Hash(static_cast<uint64_t>(value));
        else
            return JenkinsIntHash(static_cast<uint32_t>(value));
    }
};

template<typename T>
struct hash<T*>
{
    uint32_t operator()(const T* p) const { return PointerHash(p); }
};

// C-string keys hash and compare their text, not their address.
template<>
struct hash<const char*>
{
    uint32_t operator()(const char* s) const { return FNV1aHash32(s); }
};
template<>
struct hash<char*> : hash<const char*>
{
};

template<typename T>
struct equal_to
{
    bool operator()(const T& a, const T& b) const { return a == b; }
};
template<>
struct equal_to<const char*>
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) == 0; }
};
template<>
struct equal_to<char*> : equal_to<const char*>
{
};
}
