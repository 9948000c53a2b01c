#include "game/match/engine/MatchPlanner.h"

#include "game/match/MatchPlayer.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/core/generic/List.h"

namespace game
{
namespace
{
template <class T>
T& Required(T* object)
{
    if (object == nullptr)
        RaiseNullReference();
    return *object;
}
} // namespace

MatchState& MatchPlanner::RequireMatch() const
{
    return Required(Match);
}

MatchSituation& MatchPlanner::Situation() const
{
    return Required(RequireMatch().Situation.get());
}

MatchTeam& MatchPlanner::BattingTeam() const
{
    return Required(RequireMatch().get_BattingTeam());
}

MatchTeam& MatchPlanner::FieldingTeam() const
{
    return Required(RequireMatch().get_FieldingTeam());
}

MatchPlayer& MatchPlanner::Batter() const
{
    return Required(BattingTeam().get_CurrentBatter());
}

MatchPlayer& MatchPlanner::Pitcher() const
{
    return Required(FieldingTeam().get_Pitcher());
}
} // namespace game
