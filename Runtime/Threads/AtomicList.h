#pragma once

#include <cstdint>

#include "Runtime/Threads/AtomicNode.h"

// A list head paired with a 64-bit tag, swapped as one 128-bit unit (either
// half alone may be read by itself). The tag only ever grows. Chains are
// added only while the tag is the expected one, so the owner can close the
// list against late additions by changing the tag.
class alignas(16) AtomicList
{
public:
    void Init() { Reset(nullptr, 0); }
    uint64_t GetTag() const;
    AtomicNode* Load() const;
    AtomicNode* LoadWithTag(uint64_t& tag) const;
    // Adds the chain first..last in front while the tag equals expectedTag.
    bool AddIfTag(AtomicNode* first, AtomicNode* last, uint64_t expectedTag);
    // (head, tag) -> (null, newTag); returns the old head.
    AtomicNode* ExchangeAndSetTag(uint64_t newTag);
    void Reset(AtomicNode* head, uint64_t tag);
    // (head, tag) -> (null, tag + 1) when the pair is exactly that; returns
    // head on success, else null with nothing changed.
    AtomicNode* CloseIfUnchanged(AtomicNode* head, uint64_t tag);

private:
    AtomicNode* m_Head = nullptr;
    uint64_t m_Tag = 0;
};
static_assert(sizeof(AtomicList) == 16, "head and tag form one 128-bit unit");
