#include "game/data/SkillDiffTables.h"

namespace game
{
SkillDiffCurve::SkillDiffCurve() : ValueListTable("skill_diff_curve", "SkillDiffCurve ({0} entries)", -1) {}
SkillDiffParams::SkillDiffParams() : ValueListTable("skill_diff_params", "SkillDiffParams ({0} entries)", kCount) {}
} // namespace game
