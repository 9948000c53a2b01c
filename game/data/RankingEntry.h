#pragma once
// One ranked entry of a ranking group and the interface of the items ranked.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
// The record items a ranking board ranks.
class IRankedItem : public sys::Object
{
public:
    virtual int32_t get_Id() const = 0;
    virtual int32_t get_Code() const = 0;
};

class RankingEntry : public sys::Object
{
public:
    RankingEntry(int32_t groupKey, IRankedItem* item, int32_t rank, bool preferred)
        : m_GroupKey(groupKey), m_Item(item), m_Rank(rank), m_Preferred(preferred)
    {
    }

    int32_t get_GroupKey() const { return m_GroupKey; }
    IRankedItem* get_Item() const { return m_Item.Get(); }
    int32_t get_Rank() const { return m_Rank; }
    bool get_Preferred() const { return m_Preferred; }
    int32_t get_Code() const { return m_Item->get_Code(); }
    int32_t get_Id() const { return m_Item->get_Id(); }

    // Rank ascending; among equal ranks preferred entries first. Two entries
    // of equal rank and equal flag compare 0, so this is an ordering a sort
    // can rely on.
    static int32_t Compare(const RankingEntry* x, const RankingEntry* y);

private:
    int32_t m_GroupKey;
    sys::Ref<IRankedItem> m_Item;
    int32_t m_Rank;
    bool m_Preferred;
};
} // namespace game
