#pragma once
// The field slots of the match until the actor side lands: the match player
// at each position code (1-9 fielders, 10 the batter, 11-13 the runners on
// first, second and third).
#include <cstdint>

#include "game/match/MatchPlayer.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/fielding/FieldManager.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;
class MatchState;

class UnitSlot : public sys::Object
{
public:
    static constexpr int32_t kSlots = 14;

    explicit UnitSlot(MatchState* match) : Match(match) {}
    void Init(bool light) { Light = light; }
    // Null outside 1-13 or for an empty slot.
    MatchPlayer* GetByType(int32_t code) const
    {
        return code >= 1 && code < kSlots ? Players[code].Get() : nullptr;
    }
    void Set(int32_t code, MatchPlayer* player)
    {
        if (code >= 1 && code < kSlots)
            Players[code] = player;
    }
    void FixedStep() { ++FixedSteps; }

    // The fielding team's pitcher at 1, its fielders at 2-9.
    void PlacePitcher()
    {
        if (MatchTeam* team = Fielding())
            Set(1, team->get_Pitcher());
    }
    void PlaceFielders()
    {
        if (MatchTeam* team = Fielding())
            for (int32_t code = 2; code <= 9; ++code)
                Set(code, team->GetPlayerAtPosition(code));
    }
    // The batting team's current batter at 10, with his runner record.
    void RefreshBatter()
    {
        if (Match == nullptr || Match->Situation == nullptr)
            return;
        MatchTeam* team = Match->get_BattingTeam();
        MatchPlayer* batter = team != nullptr ? team->get_CurrentBatter() : nullptr;
        Set(10, batter);
        if (batter != nullptr)
            FieldManager::get_Instance()->OccupyBaseSlot(10);
    }
    // The runners keep their slots; the field simulation moves them.
    void RefreshRunners() {}
    // The batting team's player of the template on base slot 11-13.
    void AssignByTemplate(int32_t slot, int32_t templateId)
    {
        if (Match == nullptr || Match->Situation == nullptr || slot < 11 || slot > 13)
            return;
        MatchTeam* team = Match->get_BattingTeam();
        MatchPlayer* player = team != nullptr ? team->FindLineupPlayerByTemplate(templateId) : nullptr;
        Set(slot, player);
        if (player != nullptr)
            FieldManager::get_Instance()->OccupyBaseSlot(slot);
    }
    // The hand flag a card gets in a slot, from its type codes: the batter
    // (10) by type A 1 or 3, the fielders (3-9) by type A 2, 3 or 5, the
    // pitcher (1) by type B 3-5; the catcher (2) and the runners never.
    static bool HandFlagFor(int32_t code, const PlayerCard& card)
    {
        const int32_t a = card.get_TypeA();
        const int32_t b = card.get_TypeB();
        if (code == 10)
            return a == 1 || a == 3;
        if (code >= 3 && code <= 9)
            return a == 2 || a == 3 || a == 5;
        if (code == 1)
            return b >= 3 && b <= 5;
        return false;
    }
    // Every player in slots 1-10 takes the hand flag of its slot.
    void AssignHands()
    {
        for (int32_t code = 1; code <= 10; ++code)
            if (MatchPlayer* player = Players[code].Get(); player != nullptr && player->Card != nullptr)
                player->HandFlag = HandFlagFor(code, *player->Card);
    }
    void ReleaseSlots()
    {
        for (sys::Ref<MatchPlayer>& player : Players)
            player = nullptr;
        Match = nullptr;
    }

    MatchState* Match; // borrowed
    bool Light = false;
    sys::Ref<MatchPlayer> Players[kSlots];
    int32_t FixedSteps = 0;

private:
    MatchTeam* Fielding() const
    {
        return Match != nullptr && Match->Situation != nullptr ? Match->get_FieldingTeam() : nullptr;
    }
};
} // namespace game
