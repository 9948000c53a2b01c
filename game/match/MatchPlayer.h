#pragma once
// One player taking part in a match: the owned card for the length of the
// match with the actor that plays it, its side, a copy of the card's batting
// and pitching assignment, the in-match ability block, the pitch counters
// and strain, and the link to its match record. Its team owns it.
#include <cstdint>
#include <string>

#include "game/data/cards/PlayerCard.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/PositionRecord.h"
#include "game/match/actors/ActorBinding.h"
#include "game/presentation/PlayerActor.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class ActorBinding;
class AdjustmentsHolder;
class BattingRecord;
class CardProfile;
class MatchPlayerAbilities;
class MatchState;
class PitchHelper;
class PlayerActor;
class PlayerCard;
class PlayerMatchRecord;
class PlayerStatLine;
class StatBlock;
class StreakRecord;

class MatchPlayer : public sys::Object
{
public:
    // A null card raises.
    MatchPlayer(PlayerCard* card, bool detached);

    // False (nothing changes) for a null actor.
    bool BindActor(bool handFlag, PlayerActor* actor, int32_t arg);
    void RefreshAbilities();
    // Drops everything the match gave (the scripting object's own Release is
    // its reference count).
    void ReleaseMatch();

    int32_t get_ActorRole() const;
    void set_ActorRole(int32_t role);
    bool get_IsPitching() const { return get_ActorRole() == 1; }
    bool get_IsBatting() const { return get_ActorRole() == 10; }
    bool get_HasActorBody() const;
    // (0, 1.7, 18.44) without an actor body.
    BrumeEngine::Vector3 GetBodyPosition() const;
    // Batters and runners step their binding; fielders do not.
    void Step();

    PlayerCard* get_Card() const { return Card.Get(); }
    std::string get_Name() const;
    int32_t get_TemplateGroupId() const;
    int32_t GetTemplateId() const;
    // The team of the card's template reference; 0 without card.
    int32_t GetRefValue() const;
    int32_t get_Fatigue() const;
    CardProfile* get_Profile() const;
    bool IsCardTypeA45() const;
    int32_t GetGrade() const;
    StatBlock* get_StatBlock() const;
    // The appearance row's model name unless it is marked as unfit for the
    // role (batting for role 10, fielding otherwise); else empty.
    std::string GetModelName(int32_t role) const;

    // The pitcher's values when the actor pitches or the player is assigned
    // as a pitcher.
    int32_t GetSlot() const;
    int32_t GetOrder() const;
    bool get_IsPitcherAssigned() const { return Position.IsPitcherAssigned(); }
    bool get_IsReserve() const { return Position.IsReserve(); }
    int32_t GetPlayMarker() const { return 99; }

    // Batters only: the actor's linked object goes into the field's actor
    // table under role 10.
    void RegisterBatterActor() const;

    // The record's parts; null without a record.
    PlayerMatchRecord* get_Record() const { return Record; }
    BattingRecord* get_BattingRecord() const;
    PlayerStatLine* get_PitchingLine() const;
    sys::Object* get_SeasonBatter() const;
    sys::Object* get_SeasonPitcher() const;
    StreakRecord* get_Badges() const;
    bool get_IsRecordNew() const;

    // Strain, load and the card's fatigue grow with the pitches thrown.
    void AddPitches(int32_t count);
    // The record's pitching line follows; nothing for the same count.
    void SetPitchCount(int32_t count);
    int32_t GetAdjustmentsValue() const;

    sys::Ref<PlayerActor> Actor;
    MatchState* Match = nullptr; // borrowed: the match outlives its players
    sys::Ref<PlayerCard> Card;
    sys::Ref<ActorBinding> Binding;
    sys::Ref<MatchPlayerAbilities> Abilities;
    sys::Ref<PitchHelper> Helper;
    sys::Ref<AdjustmentsHolder> Adjustments;
    int32_t TeamSide = 0;
    bool IsSecondSide = false;
    bool HandFlag = false;
    bool IsDetached = false;
    PositionRecord Position;
    int32_t Strain = 0;
    int32_t Load = 0;
    int32_t PitchCount = 0;
    PlayerMatchRecord* Record = nullptr; // borrowed: the team's record book owns it
};
} // namespace game
