#include "Runtime/Threads/AtomicList.h"

#include "Runtime/Threads/AtomicPair.h"

// Either half alone needs no locked instruction: an aligned 8-byte load is
// atomic, and every swap writes both halves at once. Both halves together
// need none either (Snapshot): the tag never goes back, so the same tag
// before and after the head's read means the head was read under that tag.
// The compare-and-swap loops start from such a read and fix it if stale.
uint64_t AtomicList::GetTag() const
{
    return __atomic_load_n(&m_Tag, __ATOMIC_ACQUIRE);
}

AtomicNode* AtomicList::Load() const
{
    return __atomic_load_n(&m_Head, __ATOMIC_ACQUIRE);
}

AtomicNode* AtomicList::LoadWithTag(uint64_t& tag) const
{
    const PointerAndTag pair = atomic_pair::Snapshot(&m_Head);
    tag = pair.tag;
    return pair.pointer;
}

bool AtomicList::AddIfTag(AtomicNode* first, AtomicNode* last, uint64_t expectedTag)
{
    PointerAndTag current = atomic_pair::Snapshot(&m_Head);
    for (;;)
    {
        if (current.tag != expectedTag)
            return false;
        last->SetNext(current.pointer);
        if (atomic_pair::CompareExchange(&m_Head, current, {first, expectedTag}))
            return true;
    }
}

AtomicNode* AtomicList::ExchangeAndSetTag(uint64_t newTag)
{
    PointerAndTag current = atomic_pair::Snapshot(&m_Head);
    while (!atomic_pair::CompareExchange(&m_Head, current, {nullptr, newTag}))
    {
    }
    return current.pointer;
}

void AtomicList::Reset(AtomicNode* head, uint64_t tag)
{
    atomic_pair::Store(&m_Head, {head, tag});
}

AtomicNode* AtomicList::CloseIfUnchanged(AtomicNode* head, uint64_t tag)
{
    PointerAndTag expected = {head, tag};
    return atomic_pair::CompareExchange(&m_Head, expected, {nullptr, tag + 1}) ? head : nullptr;
}
