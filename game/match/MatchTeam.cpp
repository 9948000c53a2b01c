#include "game/match/MatchTeam.h"

#include <utility>

#include "game/core/base/GameLog.h"
#include "game/core/base/GameSettings.h"
#include "game/data/cards/PlayerCard.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchState.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/TeamEntry.h"
#include "game/match/engine/PlayState.h"
#include "game/match/fielding/FieldManager.h"
#include "game/presentation/PlayerActor.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
sys::Ref<MatchTeam::Players> EmptyPlayers(int32_t size)
{
    sys::Ref<MatchTeam::Players> players = NewList<sys::Ref<MatchPlayer>>(size);
    for (int32_t i = 0; i < size; ++i)
        players->Add(sys::Ref<MatchPlayer>());
    return players;
}

MatchPlayer* FindByTemplate(const MatchTeam::Players* players, int32_t templateId)
{
    if (players == nullptr)
        return nullptr;
    for (const sys::Ref<MatchPlayer>& player : *players)
        if (player != nullptr && player->GetTemplateId() == templateId)
            return player.Get();
    return nullptr;
}
} // namespace

bool MatchTeam::Init(TeamEntry* entry)
{
    if (entry == nullptr)
        RaiseNullReference();
    OwnerId = entry->OwnerId;
    Entry = entry;
    IsAuto = false;
    SideStatus = 1;
    Positions.clear();
    Lineup = EmptyPlayers(TeamEntry::LineupSize);
    Staff = EmptyPlayers(TeamEntry::StaffSize);
    for (const sys::Ref<PlayerCard>& card : *entry->Players)
    {
        if (card == nullptr)
            continue;
        if (!AddPlayer(sys::New<MatchPlayer>(card.Get(), false).Get()))
            return false;
    }
    BatterIndex = 0;
    return true;
}

bool MatchTeam::Rebind(TeamEntry* entry)
{
    OwnerId = entry->OwnerId;
    Entry = entry;
    IsAuto = !entry->IsUserTeam;
    SideStatus = 1;
    return true;
}

void MatchTeam::PlaceAtPosition(int32_t code, MatchPlayer* player)
{
    if (Positions.count(code) != 0)
        GameLog::WarningFormat("Position {0} is taken again.", {sys::Box<int32_t>(code)});
    Positions[code] = player;
}

bool MatchTeam::AddPlayer(MatchPlayer* player)
{
    if (player == nullptr)
        return false;
    player->IsSecondSide = Entry->Side == 1;
    player->TeamSide = Entry->GetSideValue();
    const PlayerCard& card = *player->Card;
    if (card.BatterOrder >= 0 && card.BatterOrder < TeamEntry::LineupSize)
    {
        (*Lineup)[card.BatterOrder] = player;
        if (card.get_Position() <= 12)
            PlaceAtPosition(card.get_Position(), player);
    }
    if (card.PitcherOrder >= 0 && card.PitcherOrder < TeamEntry::StaffSize)
    {
        (*Staff)[card.PitcherOrder] = player;
        if (card.PitcherOrder == Entry->StarterOrder)
            PlaceAtPosition(1, player);
    }
    return true;
}

bool MatchTeam::get_IsUserTeam() const
{
    if (Entry == nullptr)
        RaiseNullReference();
    return Entry->IsUserTeam;
}

int32_t MatchTeam::get_Side() const
{
    if (Entry == nullptr)
        RaiseNullReference();
    return Entry->Side;
}

bool MatchTeam::IsUserControlled() const
{
    return !IsAuto && get_IsUserTeam();
}

bool MatchTeam::IsAutoHosted() const
{
    return IsAuto && Match != nullptr && Match->Situation != nullptr && Match->Situation->LocalStepFlag;
}

bool MatchTeam::GetUserOption(int32_t key) const
{
    if (!IsUserControlled())
        return false;
    switch (key)
    {
    case 3:
        return GameSettings::GetFlag(3);
    case 4:
    case 5:
        return GameSettings::GetFlag(key) && !(Match != nullptr && Match->get_IsNetworkMode());
    default:
        return false;
    }
}

MatchPlayer* MatchTeam::GetPlayerAtPosition(int32_t code) const
{
    const auto found = Positions.find(code);
    return found != Positions.end() ? found->second.Get() : nullptr;
}

MatchPlayer* MatchTeam::get_CurrentBatter() const
{
    if (Lineup == nullptr)
        RaiseNullReference();
    return (*Lineup)[BatterIndex].Get();
}

MatchPlayer* MatchTeam::GetLineupPlayer(int32_t index) const
{
    if (Lineup == nullptr || index < 0 || index >= TeamEntry::LineupSize)
        return nullptr;
    return (*Lineup)[index].Get();
}

MatchPlayer* MatchTeam::FindLineupPlayerByTemplate(int32_t templateId) const
{
    return FindByTemplate(Lineup.Get(), templateId);
}

MatchPlayer* MatchTeam::FindStaffPlayerByTemplate(int32_t templateId) const
{
    return FindByTemplate(Staff.Get(), templateId);
}

MatchPlayer* MatchTeam::FindPlayerByTemplate(int32_t templateId) const
{
    MatchPlayer* player = FindLineupPlayerByTemplate(templateId);
    return player != nullptr ? player : FindStaffPlayerByTemplate(templateId);
}

void MatchTeam::ClearBatterBox() const
{
    const MatchPlayer* batter = get_CurrentBatter();
    if (batter != nullptr && batter->Actor != nullptr && batter->Actor->PositionCode == 10)
        FieldManager::get_Instance()->ClearPosition(10);
}

void MatchTeam::BuildPitchZones()
{
    const BrumeEngine::Rect zone = MatchMath::GetZoneRect();
    const float w = zone.get_width(), h = zone.get_height(), y0 = zone.get_y();
    if (PitchZones == nullptr)
        PitchZones = NewList<BrumeEngine::Rect>(kZoneCells);
    PitchZones->Clear();
    for (int32_t i = 0; i < kZoneCells; ++i)
    {
        const int32_t c = i % 5, r = i / 5;
        float left = -w / 2.0f - w / 3.0f + static_cast<float>(c) * w / 3.0f;
        float right = left + w / 3.0f;
        float top = y0 + h + h / 3.0f - static_cast<float>(r) * h / 3.0f;
        float bottom = top - h / 3.0f;
        if (c == 0)
            left -= 10.0f;
        if (c == 4)
            right += 10.0f;
        if (r == 0)
            top += 10.0f;
        if (r == 4)
            bottom -= 10.0f;
        PitchZones->Add(BrumeEngine::Rect(left, bottom, right - left, top - bottom));
    }
}

void MatchTeam::CountPitch(int32_t kind, float x, float y)
{
    if (kind == 8 || PitchZones == nullptr)
        return;
    for (int32_t i = 0; i < PitchZones->Count(); ++i)
    {
        const BrumeEngine::Rect& cell = (*PitchZones)[i];
        if (x >= cell.get_minX() && x < cell.get_maxX() && y >= cell.get_minY() && y < cell.get_maxY())
        {
            ++ZoneCounts[i];
            if (kind >= 0 && kind < 8)
                ++PitchKindCounts[kind];
            return;
        }
    }
}

float MatchTeam::GetOverallGrade() const
{
    return static_cast<float>(Entry->GetOverallGrade());
}

void MatchTeam::CarryRecords(MatchPlayer& leaving, MatchPlayer& entering, bool batting)
{
    if (leaving.Record == nullptr || entering.Record == nullptr)
        return;
    if (batting)
        PlayerMatchRecord::TakeOverBatting(*leaving.Record, *entering.Record);
    else if (leaving.Record->Pitching->AppearanceOrder != 0)
        PlayerMatchRecord::FollowPitcher(*leaving.Record, *entering.Record);
}

bool MatchTeam::Substitute(int32_t templateOut, int32_t templateIn)
{
    MatchPlayer* leaving = FindPlayerByTemplate(templateOut);
    MatchPlayer* entering = FindPlayerByTemplate(templateIn);
    if (leaving == nullptr || entering == nullptr)
        return false;
    if (leaving->Position.IsReserve())
    {
        GameLog::ErrorFormat("Player {0} on the bench cannot be substituted.", {sys::Box<int32_t>(templateOut)});
        return false;
    }
    PositionRecord& out = leaving->Position;
    PositionRecord& in = entering->Position;
    if (out.Equals(&in))
        return false;
    const bool restricted = Match != nullptr && Match->Situation != nullptr && Match->Situation->EngineFlag;
    auto swapActorPositions = [&] {
        if (leaving->Actor != nullptr && entering->Actor != nullptr)
            std::swap(leaving->Actor->PositionCode, entering->Actor->PositionCode);
    };
    int32_t kind;
    if (!in.IsReserve() && !(restricted && in.IsPitcherAssigned()))
    {
        kind = 2;
        Positions[out.BatterSlot] = entering;
        Positions[in.BatterSlot] = leaving;
        swapActorPositions();
        PositionRecord::SwapAll(&out, &in);
    }
    else
    {
        kind = 1;
        const int32_t leavingOrder = out.BatterOrder;
        const int32_t enteringOrder = in.BatterOrder;
        if (leavingOrder >= 0 && leavingOrder < TeamEntry::LineupSize)
            (*Lineup)[leavingOrder] = entering;
        if (enteringOrder >= 0 && enteringOrder < TeamEntry::LineupSize)
            (*Lineup)[enteringOrder] = leaving;
        const bool leavingPitches = out.IsPitcherAssigned();
        const bool enteringPitches = in.IsPitcherAssigned();
        Positions[leavingPitches ? 1 : out.BatterSlot] = entering;
        if (in.BatterSlot != 0 && in.BatterSlot != 13)
            Positions[in.BatterSlot] = leaving;
        if (leavingPitches && enteringPitches)
        {
            PositionRecord::SwapBatterAndOrders(out, in);
            PitchingChangeMade = true;
        }
        else
        {
            PositionRecord::SwapAll(&out, &in);
        }
        swapActorPositions();
        const bool ruleFlag = Match != nullptr && Match->Situation != nullptr && Match->Situation->RuleFlag1;
        if (ruleFlag)
            CarryRecords(*leaving, *entering, !entering->Position.IsPitcherAssigned());
        else
        {
            CarryRecords(*leaving, *entering, true);
            const bool onMound = entering->get_ActorRole() == 1 || (entering->Actor != nullptr && entering->Actor->PositionCode == 1);
            if (onMound || leavingPitches || get_Pitcher() == leaving || get_Pitcher() == entering)
                CarryRecords(*leaving, *entering, false);
        }
    }
    if (Match != nullptr && Match->PlayStateObject != nullptr)
        Match->PlayStateObject->AddSubstitution(this, {entering, leaving, kind});
    entering->Abilities->Refresh();
    return true;
}

void MatchTeam::UpdatePlayers()
{
    for (Players* players : {Staff.Get(), Lineup.Get()})
        if (players != nullptr)
            for (const sys::Ref<MatchPlayer>& player : *players)
                if (player != nullptr)
                    player->Step();
}

void MatchTeam::ReleaseMatch()
{
    for (Players* players : {Staff.Get(), Lineup.Get()})
        if (players != nullptr)
            for (const sys::Ref<MatchPlayer>& player : *players)
                if (player != nullptr)
                    player->ReleaseMatch();
    Match = nullptr;
    Entry = nullptr;
    Lineup = nullptr;
    Staff = nullptr;
    Positions.clear();
    PitchZones = nullptr;
}
} // namespace game
