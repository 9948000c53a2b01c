#pragma once
// One ranking board of a record code: ranked entries of items T, sorted by
// rank with the preferred entries first among equals.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "game/core/generic/List.h"
#include "game/data/RankingEntry.h"

namespace game
{
template <class T>
class RankingGroup
{
public:
    // Compares two items; 0 is a tie.
    using Comparer = std::function<int32_t(T*, T*)>;

    RankingGroup(int32_t key, int32_t subKey, Comparer comparer)
        : m_Key(key), m_SubKey(subKey), m_Comparer(static_cast<Comparer&&>(comparer)), m_Entries(NewList<sys::Ref<RankingEntry>>(10))
    {
    }

    int32_t get_Key() const { return m_Key; }
    void set_Key(int32_t key) { m_Key = key; }
    int32_t get_SubKey() const { return m_SubKey; }
    void set_SubKey(int32_t subKey) { m_SubKey = subKey; }
    const Comparer& get_Comparer() const { return m_Comparer; }
    void set_Comparer(Comparer comparer) { m_Comparer = static_cast<Comparer&&>(comparer); }
    List<sys::Ref<RankingEntry>>* get_Entries() const { return m_Entries.Get(); }
    void set_Entries(List<sys::Ref<RankingEntry>>* entries) { m_Entries = entries; }

    int32_t CompareItems(T* a, T* b) const
    {
        if (!m_Comparer)
            RaiseNullReference();
        return m_Comparer(a, b);
    }

    // The entry is preferred when the item's code is the preferred code.
    void AddEntry(T* item, int32_t rank, int32_t preferredCode)
    {
        if (item == nullptr)
            return;
        m_Entries->Add(sys::New<RankingEntry>(m_Key, item, rank, item->get_Code() == preferredCode));
    }
    void Clear() { m_Entries->Clear(); }
    // Stable: entries of equal rank and flag keep their order of addition.
    void Sort()
    {
        auto& items = m_Entries->Items();
        std::stable_sort(items.begin(), items.end(), [](const sys::Ref<RankingEntry>& x, const sys::Ref<RankingEntry>& y) {
            return RankingEntry::Compare(x.Get(), y.Get()) < 0;
        });
    }
    // Null at or past the count; a negative index raises the list's error.
    RankingEntry* GetAt(int32_t index) const
    {
        if (index >= m_Entries->Count())
            return nullptr;
        return (*m_Entries)[index].Get();
    }
    RankingEntry* First() const { return m_Entries->Count() > 0 ? (*m_Entries)[0].Get() : nullptr; }

    // The entry of the code among the leading entries of rank 1, else the
    // first entry; null when the group is empty.
    RankingEntry* FindTop(int32_t code) const
    {
        RankingEntry* first = First();
        if (first == nullptr)
            return nullptr;
        if (code < 1 || first->get_Code() == code)
            return first;
        for (int32_t i = 1; i < m_Entries->Count(); ++i)
        {
            RankingEntry* entry = (*m_Entries)[i].Get();
            if (entry->get_Rank() > 1)
                return first;
            if (entry->get_Code() == code)
                return entry;
        }
        return first;
    }

private:
    int32_t m_Key;
    int32_t m_SubKey;
    Comparer m_Comparer;
    sys::Ref<List<sys::Ref<RankingEntry>>> m_Entries;
};
} // namespace game
