#include "game/data/MatchCurveTables.h"

namespace game
{
PitchingCurve::PitchingCurve() : ValueListTable("pitching_curve", "PitchingCurve ({0} entries)", kCount) {}
BattingCurve::BattingCurve() : ValueListTable("batting_curve", "BattingCurve ({0} entries)", kCount) {}
HittingTuning::HittingTuning() : ValueListTable("hitting_tuning", "HittingTuning ({0} entries)", kCount) {}
} // namespace game
