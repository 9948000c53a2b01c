#pragma once
// How much the difference of two players' skills changes the match engine's
// quantities: the curve (a correction in percent per whole difference from
// the lowest counted difference up) and the 13 parameters (0 the lowest and
// 1 the highest difference counted, then percentage weights). An index the
// table does not hold, negative ones included, logs and gives 0: a curve
// whose data puts the highest difference below the lowest asks for one.
#include <cstdint>

#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
class SkillDiffCurve : public ValueListTable<float>, public Singleton<SkillDiffCurve>
{
public:
    SkillDiffCurve();
    static float Get(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
};

// Exactly 13 entries, else the table stays empty.
class SkillDiffParams : public ValueListTable<float>, public Singleton<SkillDiffParams>
{
public:
    static constexpr int32_t kCount = 13;
    SkillDiffParams();
    static float Get(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
};
} // namespace game
