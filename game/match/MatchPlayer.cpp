#include "game/match/MatchPlayer.h"

#include <algorithm>

#include "game/core/ParamTables.h"
#include "game/core/generic/List.h"
#include "game/core/generic/MathUtil.h"
#include "game/data/TeamTables.h"
#include "game/data/cards/PlayerCard.h"
#include "game/data/templates/AppearanceTable.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchState.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/actors/ActorBinding.h"
#include "game/match/fielding/FieldManager.h"
#include "game/presentation/PlayerActor.h"

namespace game
{
MatchPlayer::MatchPlayer(PlayerCard* card, bool detached)
{
    if (card == nullptr)
        RaiseNullReference();
    if (!detached)
        Match = MatchState::get_Current();
    Card = card;
    card->Abilities->SetPart(PlayerAbilities::MatchPartKey, StatBlock::Create().Get(), true);
    Strain = card->CarryValue;
    Adjustments = sys::New<AdjustmentsHolder>();
    Position = PositionRecord(card);
    IsDetached = detached;
    Abilities = sys::New<MatchPlayerAbilities>(this);
}

bool MatchPlayer::BindActor(bool handFlag, PlayerActor* actor, int32_t arg)
{
    if (actor == nullptr)
        return false;
    Actor = actor;
    HandFlag = handFlag;
    Abilities->Bind(this);
    Abilities->set_Params(actor->Params.Get());
    RefreshAbilities();
    if (!actor->HasModel)
        return true;
    if (Binding == nullptr)
        Binding = sys::New<ActorBinding>();
    Binding->Init(actor, Card->get_TemplateGroupId(), Card->get_TemplateId(), TeamSide, IsSecondSide, HandFlag,
                  actor->Role, arg);
    actor->Binding = Binding.Get();
    return true;
}

void MatchPlayer::RefreshAbilities()
{
    Abilities->Refresh();
    if (Helper == nullptr)
        Helper = sys::New<PitchHelper>();
}

void MatchPlayer::ReleaseMatch()
{
    if (Binding != nullptr)
        Binding->ReleaseBinding();
    Record = nullptr;
    Position.Clear();
    Actor = nullptr;
    Match = nullptr;
    Card = nullptr;
    Binding = nullptr;
    Abilities = nullptr;
    Helper = nullptr;
    Adjustments = nullptr;
}

int32_t MatchPlayer::get_ActorRole() const
{
    return Actor != nullptr ? Actor->Role : 0;
}

void MatchPlayer::set_ActorRole(int32_t role)
{
    if (Actor != nullptr)
        Actor->Role = role;
}

bool MatchPlayer::get_HasActorBody() const
{
    return Actor != nullptr && (Actor->Linked != nullptr || Actor->HasBody);
}

void MatchPlayer::RegisterBatterActor() const
{
    if (get_ActorRole() == 10)
        FieldManager::get_Instance()->RegisterActor(10, Actor->Linked.Get());
}

BrumeEngine::Vector3 MatchPlayer::GetBodyPosition() const
{
    if (Actor == nullptr || !Actor->HasModel || !Actor->HasBody)
        return BrumeEngine::Vector3(0.0f, 1.7f, 18.44f);
    return Actor->BodyPosition;
}

void MatchPlayer::Step()
{
    const int32_t role = get_ActorRole();
    if (role >= 1 && role <= 9)
        return;
    if (Binding != nullptr)
        Binding->Step();
}

std::string MatchPlayer::get_Name() const
{
    return Card != nullptr ? Card->get_Name() : std::string();
}

int32_t MatchPlayer::get_TemplateGroupId() const
{
    return Card != nullptr ? Card->get_TemplateGroupId() : 0;
}

int32_t MatchPlayer::GetTemplateId() const
{
    return Card != nullptr ? Card->get_TemplateId() : 0;
}

std::string MatchPlayer::GetModelName(int32_t role) const
{
    // Models made for one use only carry these in their names.
    static constexpr const char* kNoBattingMarker = "_nobat";
    static constexpr const char* kNoFieldingMarker = "_nofield";
    const AppearanceRow* row = AppearanceTable::Get(GetTemplateId());
    if (row == nullptr)
        return std::string();
    const char* marker = role == 10 ? kNoBattingMarker : kNoFieldingMarker;
    return row->name.find(marker) == std::string::npos ? row->name : std::string();
}

CardProfile* MatchPlayer::get_Profile() const
{
    return Card != nullptr ? Card->Profile.Get() : nullptr;
}

int32_t MatchPlayer::GetRefValue() const
{
    return Card != nullptr ? NameRefTable::GetSecondRefValue(Card->get_TemplateRefId()) : 0;
}

int32_t MatchPlayer::get_Fatigue() const
{
    return Card != nullptr ? Card->Fatigue : 0;
}

bool MatchPlayer::IsCardTypeA45() const
{
    return Card != nullptr && (Card->get_TypeA() == 4 || Card->get_TypeA() == 5);
}

int32_t MatchPlayer::GetGrade() const
{
    if (Card == nullptr)
        return 0;
    PlayerAbilities& abilities = *Card->Abilities;
    return Position.IsPitcherAssigned() ? abilities.GetPitchingGrade(abilities.GradeMask)
                                        : abilities.GetBattingGrade(abilities.GradeMask);
}

StatBlock* MatchPlayer::get_StatBlock() const
{
    return Card != nullptr ? Card->GetMatchPart() : nullptr;
}

int32_t MatchPlayer::GetSlot() const
{
    return get_ActorRole() == 1 || Position.IsPitcherAssigned() ? Position.PitcherSlot : Position.BatterSlot;
}

int32_t MatchPlayer::GetOrder() const
{
    return get_ActorRole() == 1 || Position.IsPitcherAssigned() ? Position.PitcherOrder : Position.BatterOrder;
}

BattingRecord* MatchPlayer::get_BattingRecord() const { return Record != nullptr ? Record->Batting.Get() : nullptr; }
PlayerStatLine* MatchPlayer::get_PitchingLine() const { return Record != nullptr ? Record->Pitching.Get() : nullptr; }
sys::Object* MatchPlayer::get_SeasonBatter() const { return Record != nullptr ? Record->Season.batter.Get() : nullptr; }
sys::Object* MatchPlayer::get_SeasonPitcher() const { return Record != nullptr ? Record->Season.pitcher.Get() : nullptr; }
StreakRecord* MatchPlayer::get_Badges() const { return Record != nullptr ? Record->Streaks.Get() : nullptr; }

bool MatchPlayer::get_IsRecordNew() const
{
    return Record != nullptr && Record->IsNew;
}

void MatchPlayer::AddPitches(int32_t count)
{
    if (count == 0)
        return;
    if (Helper != nullptr && Match != nullptr && Match->Situation != nullptr)
        Helper->SetSkillSlot(Card->IndexOfSkill(Match->Situation->Pitch.PitchType));
    PitchCount = MathUtil::SaturatingAdd(PitchCount, count);
    if (Record != nullptr && Record->Pitching != nullptr)
        Record->Pitching->PitchCount = PitchCount;

    BitFlags baseOnly;
    baseOnly.Set(PlayerAbilities::BasePartKey);
    // Ability 16 (stamina) is a value of the parts, not one of their grades.
    const int32_t base = Card->GetAbilityBonus(16, baseOnly);
    const int32_t bonus = Card->GetAbilityBonus(16);
    const bool ownPosition = Card->get_Position() == Card->GetAssignedSlot();
    const float rate = ParamListD::Get(ownPosition ? 27 : 28);
    Load = MathUtil::Saturate(int64_t(Load) + int64_t(static_cast<float>(count) * rate));
    if (int64_t(Load) + base - bonus > 0)
        Strain = MathUtil::Saturate(int64_t(Load) + base + Card->CarryValue - bonus);
    if (Strain > base)
    {
        const float gain = static_cast<float>(count) * ParamListD::Get(ownPosition ? 32 : 33);
        const int32_t fatigue = MathUtil::Saturate(int64_t(Card->Fatigue) + int64_t(gain));
        Card->Fatigue = std::min(fatigue, static_cast<int32_t>(ParamListD::Get(31)));
    }
    Strain = std::clamp(Strain, 0, std::max(0, base));
}

void MatchPlayer::SetPitchCount(int32_t count)
{
    if (count == PitchCount)
        return;
    PitchCount = count;
    if (Record != nullptr && Record->Pitching != nullptr)
        Record->Pitching->PitchCount = count;
}

int32_t MatchPlayer::GetAdjustmentsValue() const
{
    Adjustments->Refresh();
    return Adjustments->get_Value();
}
} // namespace game
