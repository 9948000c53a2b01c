#pragma once

// Internal to the lock-free containers: a pointer and a 64-bit tag read and
// swapped as one 16-byte unit (cmpxchg16b). Only the containers' sources
// include this; they are built with -mcx16.

#include <cstdint>

struct AtomicNode;

struct PointerAndTag
{
    AtomicNode* pointer;
    uint64_t tag;
};

namespace atomic_pair
{
typedef unsigned __int128 Word;

inline Word Pack(AtomicNode* pointer, uint64_t tag)
{
    return Word(reinterpret_cast<uintptr_t>(pointer)) | (Word(tag) << 64);
}

inline PointerAndTag Unpack(Word word)
{
    return {reinterpret_cast<AtomicNode*>(uintptr_t(uint64_t(word))), uint64_t(word >> 64)};
}

// `location` is the 16-byte aligned pair (pointer first).
inline bool CompareExchange(void* location, PointerAndTag& expected, PointerAndTag desired)
{
    const Word expectedWord = Pack(expected.pointer, expected.tag);
    const Word found = __sync_val_compare_and_swap(static_cast<Word*>(location), expectedWord,
                                                   Pack(desired.pointer, desired.tag));
    if (found == expectedWord)
        return true;
    expected = Unpack(found);
    return false;
}

// A consistent read of both halves (a swap of the value with itself).
inline PointerAndTag Load(const void* location)
{
    Word* word = static_cast<Word*>(const_cast<void*>(location));
    return Unpack(__sync_val_compare_and_swap(word, Word(0), Word(0)));
}

// A consistent read without a locked instruction: the tag changes with every
// swap, so an unchanged tag around the pointer read means no swap happened in
// between. Falls back to Load under heavy churn.
inline PointerAndTag Snapshot(const void* location)
{
    AtomicNode* const* pointer = static_cast<AtomicNode* const*>(location);
    const uint64_t* tag = reinterpret_cast<const uint64_t*>(pointer + 1);
    for (int attempt = 0; attempt < 4; ++attempt)
    {
        const uint64_t before = __atomic_load_n(tag, __ATOMIC_ACQUIRE);
        AtomicNode* value = __atomic_load_n(pointer, __ATOMIC_ACQUIRE);
        const uint64_t after = __atomic_load_n(tag, __ATOMIC_ACQUIRE);
        if (before == after)
            return {value, before};
    }
    return Load(location);
}

inline void Store(void* location, PointerAndTag value)
{
    PointerAndTag expected = Load(location);
    while (!CompareExchange(location, expected, value))
    {
    }
}
} // namespace atomic_pair
