#include "game/data/RankingEntry.h"

namespace game
{
int32_t RankingEntry::Compare(const RankingEntry* x, const RankingEntry* y)
{
    if (x->m_Rank != y->m_Rank)
        return x->m_Rank > y->m_Rank ? 1 : -1;
    if (x->m_Preferred != y->m_Preferred)
        return x->m_Preferred ? -1 : 1;
    return 0;
}
} // namespace game
