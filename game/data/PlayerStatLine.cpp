#include "game/data/PlayerStatLine.h"

#include "game/core/generic/List.h"
#include "game/core/generic/MathUtil.h"
#include "game/data/StatMath.h"

namespace game
{
namespace
{
bool InRange(int32_t index)
{
    return index >= 0 && index < PlayerStatLine::kStatCount;
}

void CheckIndex(int32_t index)
{
    if (!InRange(index))
        RaiseArrayIndexOutOfRange();
}
} // namespace

void PlayerStatLine::ClearStats()
{
    for (int32_t& stat : Stats)
        stat = 0;
}

void PlayerStatLine::SetStat(int32_t index, int32_t value)
{
    CheckIndex(index);
    if (value >= 0)
        Stats[index] = value;
}

void PlayerStatLine::SetStatChecked(int32_t index, int32_t value)
{
    if (InRange(index))
        Stats[index] = value;
}

void PlayerStatLine::AddStat(int32_t index, int32_t amount)
{
    CheckIndex(index);
    if (amount > 0)
        Stats[index] = MathUtil::SaturatingAdd(Stats[index], amount);
}

int32_t PlayerStatLine::GetStat(int32_t index) const
{
    CheckIndex(index);
    return Stats[index];
}

int32_t PlayerStatLine::GetStatOrZero(int32_t index) const
{
    return InRange(index) ? Stats[index] : 0;
}

int32_t PlayerStatLine::IndexOfCode(int32_t code)
{
    if (code >= 201 && code <= 209)
        return code - 201;
    if (code >= 211 && code <= 216)
        return code - 201;
    switch (code)
    {
    case 219:
        return EarnedRuns;
    case 222:
        return Holds;
    case 122:
        return Errors;
    default:
        return GamesPitched;
    }
}

int32_t PlayerStatLine::GetStatByCode(int32_t code) const
{
    return Stats[IndexOfCode(code)];
}

std::string PlayerStatLine::GetInningsText() const
{
    return StatMath::InningsText(Stats[Outs]);
}

float PlayerStatLine::GetInnings() const
{
    return StatMath::Innings(Stats[Outs]);
}

uint16_t PlayerStatLine::GetWalksAndHitBatsmen() const
{
    return StatMath::Sum16(Stats[Walks], Stats[HitBatsmen]);
}

float PlayerStatLine::GetEra() const
{
    return StatMath::ComputeEra(Stats[GamesPitched], Stats[EarnedRuns], Stats[Outs]);
}

float PlayerStatLine::GetOpponentAverage() const
{
    return StatMath::Ratio(float(Stats[HitsAllowed]), float(Stats[BattersFaced]));
}

float PlayerStatLine::GetWalksAndHitsPerInning() const
{
    return StatMath::Ratio(float(Stats[Walks]) + float(Stats[HitsAllowed]), GetInnings());
}

float PlayerStatLine::GetWinRate() const
{
    return StatMath::Ratio(float(Stats[Wins]), float(Stats[Wins]) + float(Stats[Losses]));
}

float PlayerStatLine::GetStrikeoutsPerNine() const
{
    return StatMath::Ratio(float(Stats[Strikeouts]) * 27.0f, float(Stats[Outs]));
}

float PlayerStatLine::GetWalksPerNine() const
{
    return StatMath::Ratio(float(Stats[Walks]) * 27.0f, float(Stats[Outs]));
}

float PlayerStatLine::GetWalksPerStrikeout() const
{
    return StatMath::Ratio(float(Stats[Walks]), float(Stats[Strikeouts]));
}

void PlayerStatLine::AddAll(const PlayerStatLine& other)
{
    for (int32_t i = 0; i < kStatCount; ++i)
        AddStat(i, other.Stats[i]);
}

void PlayerStatLine::CopyTo(PlayerStatLine& other) const
{
    other.Uid = Uid;
    other.TemplateId = TemplateId;
    other.TeamKey = TeamKey;
    other.Position = Position;
    other.AppearanceOrder = AppearanceOrder;
    other.PitchCount = PitchCount;
    for (int32_t i = 0; i < kStatCount; ++i)
        other.Stats[i] = Stats[i];
}

sys::Ref<PlayerStatLine> PlayerStatLine::Clone() const
{
    sys::Ref<PlayerStatLine> copy = sys::New<PlayerStatLine>();
    CopyTo(*copy);
    return copy;
}
} // namespace game
