#pragma once
// The ball tests' numbers: the sample tuning values of the ball, the early
// path-event time and the match constants of the late curve, set on the
// tables as a load would.
#include <vector>

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/data/BallTables.h"
#include "game/presentation/stadium/tests/StadiumFixture.h"

namespace gametest
{
// decay per 0.0001 s, rebound low and high, ground restitution first and
// later arcs, angle scale, throw deceleration.
constexpr float kBallTuning[7] = {0.99999f, 0.3f, 0.7f, 0.8f, 0.9f, 1.2f, 4.0f};
constexpr float kEarlyEventTime = 2.0f;

inline void SetBallTables()
{
    for (int32_t i = 0; i < 7; ++i)
        game::BallTuningTable::get_Instance()->SetValue(i, kBallTuning[i]);
    game::MatchParamTable::get_Instance()->Set(127, kEarlyEventTime);
    // The play tuning grid's value 4 is the pitching distance (the pitch
    // curve's depth scale is the release distance over it).
    std::vector<float> row(game::TuningTable::kColumns, 1.0f);
    row[4] = 18.0f;
    game::TuningTable::SetRows({row, row, row});
    game::GameLogBuffer::get_Instance()->Clear();
}
} // namespace gametest
