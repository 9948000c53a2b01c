// The current match context's ball shortcuts live with the ball: the match
// state only holds the ball by pointer, and its library comes before this
// one.
#include "game/core/generic/List.h"
#include "game/match/MatchState.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPath.h"

namespace game
{
namespace
{
Ball& RequireBall()
{
    MatchState* match = MatchState::get_Current();
    if (match == nullptr || match->get_Ball() == nullptr)
        RaiseNullReference();
    return *match->get_Ball();
}
} // namespace

int32_t MatchState::GetCurrentBallKind() { return RequireBall().get_Mode(); }
BrumeEngine::Vector3 MatchState::GetCurrentBallPosition() { return RequireBall().GetPosition(); }

BrumeEngine::Vector3 MatchState::GetCurrentBallPoint()
{
    const BrumeEngine::Vector2& point = RequireBall().get_PitchPoint();
    return BrumeEngine::Vector3(point.x, point.y, 0.0f);
}

// An index outside the path's arcs is an index error.
BrumeEngine::Vector3 MatchState::GetCurrentBallPathPoint(int32_t index)
{
    return RequireBall().get_Path()->GetArcEnd(index);
}
} // namespace game
