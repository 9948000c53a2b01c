#pragma once
// The skill curves of the pitch-and-swing duel: most entries come in pairs
// (one end of a skill range, then the other) that the match engine
// lerps by a player's skill. The pitching curve also feeds the pitch
// scatter; the batting curve and the hitting tuning drive the swing, the
// contact and the launch. Each list holds exactly its count of entries
// (another count leaves it empty); an index outside logs and gives 0.
#include <cstdint>

#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
class PitchingCurve : public ValueListTable<float>, public Singleton<PitchingCurve>
{
public:
    static constexpr int32_t kCount = 20;
    PitchingCurve();
    static float Get(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
};

class BattingCurve : public ValueListTable<float>, public Singleton<BattingCurve>
{
public:
    static constexpr int32_t kCount = 68;
    BattingCurve();
    static float Get(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
};

class HittingTuning : public ValueListTable<float>, public Singleton<HittingTuning>
{
public:
    static constexpr int32_t kCount = 62;
    HittingTuning();
    static float Get(int32_t index) { return get_Instance()->ValueListTable::Get(index); }
};
} // namespace game
