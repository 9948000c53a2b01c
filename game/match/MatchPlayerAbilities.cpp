#include "game/match/MatchPlayerAbilities.h"

#include <algorithm>

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/core/generic/List.h"
#include "game/core/generic/MathUtil.h"
#include "game/data/cards/PlayerCard.h"
#include "game/data/templates/PitchStyleTable.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/actors/ActorBinding.h"
#include "game/presentation/PlayerActor.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Quaternion.h"

namespace game
{
namespace
{
float AbilityMinimum()
{
    return ParamListB::Get(1);
}

// The condition's row of one group (rows base + 4 - condition), or -1.
int32_t ConditionRow(int32_t condition, int32_t base)
{
    return condition >= 0 && condition <= 4 ? base + 4 - condition : -1;
}
} // namespace

MatchPlayerAbilities::MatchPlayerAbilities(MatchPlayer* owner)
{
    for (sys::Ref<PitchSlot>& slot : Slots)
        slot = sys::New<PitchSlot>();
    Owner = owner;
}

void MatchPlayerAbilities::Bind(MatchPlayer* owner)
{
    if (owner == nullptr || owner->Card == nullptr || owner->Card->get_Template() == nullptr)
        RaiseNullReference();
    Owner = owner;
    StyleRow = PitchStyleTable::Get(owner->Card->get_TemplateId());
}

const PitchStyleRow& MatchPlayerAbilities::Style() const
{
    if (StyleRow == nullptr)
        RaiseNullReference();
    return *StyleRow;
}

float MatchPlayerAbilities::GetParam(int32_t index) const
{
    if (Params == nullptr)
        RaiseNullReference();
    return Params->Get(index);
}

int32_t MatchPlayerAbilities::GetCondition() const
{
    return Owner->Card->GetExtState();
}

float MatchPlayerAbilities::GetConditionModifier(int32_t index) const
{
    int32_t base;
    switch (index)
    {
    case 0:
    case 1:
        base = 15;
        break;
    case 4:
    case 5:
        base = 10;
        break;
    case 12:
    case 13:
        base = 0;
        break;
    default:
        return 0.0f;
    }
    const int32_t row = ConditionRow(GetCondition(), base);
    return row >= 0 ? ConditionTable::Get(row) : 0.0f;
}

float MatchPlayerAbilities::GetMatchAdjustment(int32_t index) const
{
    return Owner->Adjustments != nullptr ? static_cast<float>(Owner->Adjustments->Get(index)) : 0.0f;
}

float MatchPlayerAbilities::GetSkillValue(int32_t index) const
{
    const float bonus = static_cast<float>(Owner->Card->GetAbilityBonus(index));
    const float sum = (bonus + GetConditionModifier(index)) + GetMatchAdjustment(index);
    const float min = static_cast<float>(static_cast<int32_t>(ParamListB::Get(1)));
    const float max = static_cast<float>(static_cast<int32_t>(ParamListB::Get(0)));
    return std::clamp(sum, min, std::max(min, max));
}

float MatchPlayerAbilities::GetSkillPairAverage(int32_t pair) const
{
    if (pair < 0 || pair > 9)
        return AbilityMinimum();
    return (GetSkillValue(2 * pair) + GetSkillValue(2 * pair + 1)) / 2.0f;
}

int32_t MatchPlayerAbilities::GetCodeAt(int32_t index) const
{
    if (index == kNoSlot)
        return 0;
    if (index < 0 || index >= kSlotCount)
        RaiseArrayIndexOutOfRange();
    return Slots[index]->Code;
}

PitchSlot* MatchPlayerAbilities::GetSlotAt(int32_t index) const
{
    if (index == kNoSlot)
        return nullptr;
    if (index < 0 || index >= kSlotCount)
        RaiseArrayIndexOutOfRange();
    return Slots[index].Get();
}

int32_t MatchPlayerAbilities::IndexOfPitch(int32_t code) const
{
    // An empty slot holds no pitch: code 0 (nothing drawn) is no slot.
    if (code <= 0)
        return kNoSlot;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (Slots[i]->Code == code)
            return i;
    return kNoSlot;
}

int32_t MatchPlayerAbilities::FirstFilledIndex() const
{
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (Slots[i]->Code > 0)
            return i;
    return kNoSlot;
}

int32_t MatchPlayerAbilities::FirstFilledCode() const
{
    const int32_t index = FirstFilledIndex();
    return index == kNoSlot ? 0 : Slots[index]->Code;
}

PitchSlot* MatchPlayerAbilities::GetPitchSlot(int32_t code) const
{
    const int32_t index = IndexOfPitch(code);
    if (index == kNoSlot)
    {
        GameLog::ErrorFormat("No pitch slot holds pitch {0}.", {sys::Box<int32_t>(code)});
        return nullptr;
    }
    return Slots[index].Get();
}

float MatchPlayerAbilities::GetPitchValue(int32_t code, int32_t which) const
{
    const PitchSlot* slot = GetPitchSlot(code);
    if (slot == nullptr || which < 0 || which > 1)
        return AbilityMinimum();
    return static_cast<float>(slot->Values[which]);
}

int32_t MatchPlayerAbilities::PickPitchCode() const
{
    const PitchStyleRow& style = Style();
    int64_t total = 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
        if (Slots[i]->Code >= 1)
            total += style.pitchWeights[static_cast<size_t>(i)];
    if (total > 0)
    {
        int64_t r = BrumeEngine::Random::RandomRangeInt(0, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
        for (int32_t i = 0; i < kSlotCount; ++i)
        {
            if (Slots[i]->Code < 1)
                continue;
            const int32_t weight = style.pitchWeights[static_cast<size_t>(i)];
            if (r < weight)
                return Slots[i]->Code;
            r -= weight;
        }
    }
    return FirstFilledCode();
}

int32_t MatchPlayerAbilities::PickCell() const
{
    const PitchStyleRow& style = Style();
    int64_t total = 0;
    for (int32_t weight : style.cellWeights)
        total += weight;
    if (total > 0)
    {
        int64_t r = BrumeEngine::Random::RandomRangeInt(0, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
        for (int32_t i = 0; i < 9; ++i)
        {
            const int32_t weight = style.cellWeights[static_cast<size_t>(i)];
            if (r < weight)
                return i;
            r -= weight;
        }
    }
    return 4;
}

BrumeEngine::Vector2 MatchPlayerAbilities::RandomPointInCell(bool centreOnly) const
{
    const int32_t cell = centreOnly ? 4 : PickCell();
    const BrumeEngine::Rect zone = MatchMath::GetZoneRect();
    const float w = zone.get_width(), h = zone.get_height(), y0 = zone.get_y();
    const float cw = w / 3.0f, ch = h / 3.0f;
    const float left = cw * static_cast<float>(cell % 3) - w / 2.0f;
    const float bottom = y0 + ch * static_cast<float>(2 - cell / 3);
    const float x = BrumeEngine::Random::Range(left, left + cw);
    const float y = BrumeEngine::Random::Range(bottom, bottom + ch);
    return BrumeEngine::Vector2(x, y);
}

void MatchPlayerAbilities::Refresh()
{
    auto r = [this](int32_t skill) { return MatchMath::AbilityRatio(GetSkillValue(skill)); };
    auto set = [this](int32_t first, int32_t last, float value) {
        if (Params != nullptr)
            for (int32_t n = first; n <= last; ++n)
                Params->Set(n, value);
    };
    set(43, 43, r(5));
    const float a20 = r(20), a6 = r(6), a7 = r(7);
    set(24, 24, a20);
    set(26, 27, a20);
    set(28, 36, a6);
    set(37, 42, a7);

    const PlayerCard& card = *Owner->Card;
    const int32_t row = ConditionRow(GetCondition(), 5);
    const int32_t pitchBonus = row >= 0 ? static_cast<int32_t>(ConditionTable::Get(row)) : 0;
    for (int32_t i = 0; i < kSlotCount; ++i)
    {
        PitchSlot& slot = *Slots[i];
        slot.Code = card.GetSkillId(i);
        slot.Values[0] = MathUtil::SaturatingAdd(card.GetSkillValue(slot.Code, 0), pitchBonus);
        slot.Values[1] = card.GetSkillValue(slot.Code, 1);
    }

    if (Params != nullptr)
    {
        Params->SetRaw(0, static_cast<float>(card.GetAptitude(Owner->GetSlot())) * 0.01f);
        Params->SetRaw(1, static_cast<float>(card.GetAptitude(2)) * 0.01f);
    }
    const float a8 = r(8), a9 = r(9);
    set(2, 3, a8);
    set(11, 12, a8);
    set(4, 10, a9);
    const float a10 = r(10), a11 = r(11);
    set(13, 13, a10);
    set(15, 22, a11);
    set(23, 23, a8);
    if (Params != nullptr)
        Params->Updated = 1;
}
} // namespace game
