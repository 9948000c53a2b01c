#pragma once
// What the ranking boards need of the ranking table: its rank limit and the
// assignment of competition ranks to a group's sorted items.
#include <cstdint>

#include "game/core/generic/List.h"
#include "game/core/generic/RankingGroup.h"

namespace game
{
class RankingTable
{
public:
    explicit RankingTable(int32_t maxRank = 0) : m_MaxRank(maxRank) {}

    // The largest rank still handed to a group.
    int32_t get_MaxRank() const { return m_MaxRank; }
    void set_MaxRank(int32_t maxRank) { m_MaxRank = maxRank; }

    // Standard competition ranks over an already sorted list (9, 9, 7 give 1,
    // 1, 3): the first item always gets rank 1; the walk stops at the first
    // rank above the limit. A mode of 1 or more is the group's preferred code
    // and finishes the group with its sort.
    template <class T>
    void AssignRanks(RankingGroup<T>* group, List<sys::Ref<T>>* items, int32_t mode) const
    {
        if (items == nullptr || items->Count() == 0)
            return;
        if (group == nullptr)
            RaiseNullReference();
        group->AddEntry((*items)[0].Get(), 1, mode);
        int32_t rank = 1;
        for (int32_t i = 1; i < items->Count(); ++i)
        {
            if (group->CompareItems((*items)[i - 1].Get(), (*items)[i].Get()) != 0)
                rank = i + 1;
            if (m_MaxRank < rank)
                break;
            group->AddEntry((*items)[i].Get(), rank, mode);
        }
        if (mode >= 1)
            group->Sort();
    }

private:
    int32_t m_MaxRank;
};
} // namespace game
