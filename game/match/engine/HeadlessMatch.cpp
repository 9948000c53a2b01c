#include "game/match/engine/HeadlessMatch.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "Runtime/Math/Random.h"
#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"
#include "game/data/TeamTables.h"
#include "game/data/cards/PlayerCard.h"
#include "game/data/templates/PitchStyleTable.h"
#include "game/data/templates/TemplateTables.h"
#include "game/match/MatchModes.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPath.h"
#include "game/match/engine/AtBatHandlers.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/PlayResolver.h"
#include "game/match/fielding/FieldManager.h"

namespace game
{
namespace
{
// The automatic mode's sequencer until that mode lands: the match mode of
// the record, nothing else of its own.
class HeadlessResolver : public PlayResolver
{
public:
    explicit HeadlessResolver(int32_t mode) : m_Mode(mode) {}
    int32_t GetMode() const override { return m_Mode; }

private:
    int32_t m_Mode;
};

sys::Ref<TeamEntry> SampleEntry(int32_t club, int32_t side, int32_t uidBase)
{
    const NameRefRow* team = NameRefTable::GetBySecondKey(club);
    if (team == nullptr)
        return nullptr;
    UnitTable::Group* players = UnitTable::GetByGroup(team->Id);
    if (players == nullptr)
        return nullptr;
    std::vector<const UnitRow*> rows;
    for (int32_t i = 0; i < players->Count(); ++i)
        rows.push_back((*players)[i]);
    std::stable_sort(rows.begin(), rows.end(), [](const UnitRow* a, const UnitRow* b) { return a->templateId < b->templateId; });

    sys::Ref<TeamEntry> entry = sys::New<TeamEntry>();
    entry->Side = side;
    entry->OwnerId = side; // the home side is the one the view follows
    entry->TeamId = team->Id;
    entry->StarterOrder = 0;
    int32_t uid = uidBase;
    int32_t batters = 0;
    int32_t pitchers = 0;
    bool taken[10] = {};
    for (const UnitRow* row : rows)
    {
        sys::Ref<PlayerCard> card = PlayerCard::Create(uid++, row->templateId);
        if (card == nullptr)
            continue;
        if (card->IsPitcher())
        {
            // The sample style: every zone cell and every pitch alike.
            PitchStyleRow style;
            style.cellWeights.fill(1);
            style.pitchWeights.fill(1);
            PitchStyleTable::Set(row->templateId, style);
            card->PitcherOrder = pitchers;
            card->PitcherSlot = pitchers == 0 ? 1 : row->position;
            ++pitchers;
        }
        else if (batters < 9)
        {
            const int32_t position = row->position;
            card->BatterOrder = batters++;
            card->BatterSlot = position >= 2 && position <= 9 && !taken[position] ? position : PlayerCard::kNoSlot;
            if (card->BatterSlot != PlayerCard::kNoSlot)
                taken[position] = true;
        }
        entry->Players->Add(card);
    }
    return entry;
}
} // namespace

std::string PitchLine::ToString() const
{
    std::string text;
    for (size_t i = 0; i < events.size(); ++i)
        text += (i == 0 ? "" : "-") + std::to_string(events[i]);
    char buffer[256];
    std::snprintf(buffer, sizeof buffer,
                  " | %d%c %d-%d %d out | type %d at %.3f,%.3f | swing %d contact %d foul %d bunt %d | "
                  "launch %.2f %.2f %.2f | phase %d result %d",
                  inning, bottom ? 'b' : 't', balls, strikes, outs, pitchType, pitchX, pitchY, swung, contact, foul,
                  bunt, elevation, yaw, exitSpeed, phase, result);
    return text + buffer;
}

sys::Ref<MatchRecord> HeadlessMatch::BuildSampleRecord()
{
    sys::Ref<MatchRecord> record = sys::New<MatchRecord>(1);
    sys::Ref<TeamEntry> away = SampleEntry(1, 0, 1000);
    sys::Ref<TeamEntry> home = SampleEntry(2, 1, 2000);
    if (away == nullptr || home == nullptr)
        return nullptr;
    record->Teams->Add(away.Get());
    record->Teams->Add(home.Get());
    return record;
}

namespace
{
// The value lists no table file feeds yet get the sample values of a headless
// run when nothing gave them any: neutral zeros, the pitching distance as the
// play grid's value 4, the computer batter's distance bands outside the zone
// (metres) and three orders per at-bat.
void FillEmptyStandIns()
{
    if (TuningTable::GetRowCount() == 0)
    {
        std::vector<float> row(TuningTable::kColumns, 0.0f);
        row[4] = ParamListB::Get(2);
        const float bands[] = {0.05f, 0.1f, 0.2f, 0.3f};
        std::copy(std::begin(bands), std::end(bands), row.begin() + 52);
        TuningTable::SetRows({row, row, row});
    }
    if (ConditionTable::Size() == 0)
        ConditionTable::Set(std::vector<float>(18, 0.0f));
    if (FloatConstantTable::Size() == 0)
    {
        std::vector<float> constants(31, 0.0f);
        constants[30] = 3.0f;
        FloatConstantTable::Set(constants);
    }
}
} // namespace

bool HeadlessMatch::Start(MatchRecord* record, uint32_t seed)
{
    if (record == nullptr)
        return false;
    m_Record = record;
    FillEmptyStandIns();
    if (BrumeEngine::GameObject::Find(sys::String::NewUTF8(Ball::kObjectName)) == nullptr)
        m_BallObject = BrumeEngine::GameObject::Create(sys::String::NewUTF8(Ball::kObjectName));
    GetGlobalRandom().SetSeed(seed);
    FieldManager::get_Instance()->Reset();
    MatchModeController::set_Factory([](int32_t mode) -> sys::Ref<MatchModeBase> { return sys::New<HeadlessResolver>(mode); });
    MatchModeHandler::set_FixedFrameTime(kFrameTime);
    if (!MatchState::Begin(record, nullptr, true))
        return false;
    MatchState::RunCurrentActions();
    MatchState::StartCurrent(nullptr);
    m_Match = MatchState::get_Current();
    if (m_Match == nullptr || m_Match->get_Commands() == nullptr)
        return false;
    for (MatchTeam* team : {m_Match->AwayTeam.Get(), m_Match->HomeTeam.Get()})
    {
        team->IsAuto = true;
        for (MatchTeam::Players* players : {team->Lineup.Get(), team->Staff.Get()})
            for (int32_t i = 0; i < players->Count(); ++i)
                if (MatchPlayer* player = (*players)[i].Get(); player != nullptr && player->Abilities != nullptr)
                {
                    player->Abilities->Bind(player);
                    player->Abilities->Refresh();
                }
    }
    m_NewBatter = true;
    m_Frames = 0;
    return true;
}

void HeadlessMatch::Stop()
{
    MatchState::End();
    MatchModeController::set_Factory(nullptr);
    MatchModeHandler::set_FixedFrameTime(0.0f);
    m_Match = nullptr;
    m_Record = nullptr;
    if (m_BallObject != nullptr)
        BrumeEngine::Object::DestroyImmediate(m_BallObject.Get());
    m_BallObject = nullptr;
}

void HeadlessMatch::Frame()
{
    MatchState::FixedUpdateCurrent();
    if (Ball* ball = m_Match->get_Ball())
    {
        ball->Advance(MatchModeHandler::FrameDelta());
        ball->Update();
    }
    // The field's command log would only grow: nothing carries it out.
    FieldManager* field = FieldManager::get_Instance();
    field->ActorCommands.clear();
    field->BaseCommands.clear();
    ++m_Frames;
    if (m_Events != nullptr && (m_Events->empty() || m_Events->back() != m_Match->get_CurrentEvent()))
        m_Events->push_back(m_Match->get_CurrentEvent());
}

bool HeadlessMatch::RunUntilLeft(int32_t code, int32_t maxFrames)
{
    for (int32_t i = 0; i < maxFrames && m_Match->get_CurrentEvent() == code; ++i)
        Frame();
    return m_Match->get_CurrentEvent() != code;
}

void HeadlessMatch::EndAtBat()
{
    MatchSituation* situation = m_Match->get_Situation();
    m_Match->get_BattingTeam()->AdvanceBatter();
    situation->SetStrikes(0);
    situation->SetBalls(0);
    // The play resolution that would move runners is not part of the
    // headless run: every at-bat starts with empty bases.
    for (int32_t slot = 10; slot <= 13; ++slot)
    {
        FieldManager::get_Instance()->ClearBaseSlot(slot);
        m_Match->get_FieldSlots()->Set(slot, nullptr);
    }
    if (situation->get_Outs() >= 3)
    {
        if (situation->IsGameOver())
        {
            situation->Score = LineScore();
            situation->Score.Init(1, situation->get_MaxInnings());
            situation->SetOuts(0);
        }
        else
            situation->NextHalfInning();
    }
    m_NewBatter = true;
}

PitchLine HeadlessMatch::RunPitch()
{
    PitchLine line;
    m_Events = &line.events;
    MatchSituation* situation = m_Match->get_Situation();
    auto raise = [this](int32_t code) {
        m_Match->RaiseEvent(code, true);
        if (m_Events->empty() || m_Events->back() != m_Match->get_CurrentEvent())
            m_Events->push_back(m_Match->get_CurrentEvent());
    };
    // As the field simulation does before the next pitch: the last play's
    // foul flag goes (nothing else clears it; contact sets it again).
    MatchSituation::SetFoulFlag(false);
    situation->ResetPlay();
    line.ballsBefore = situation->get_Balls();
    line.strikesBefore = situation->get_Strikes();
    line.outsBefore = situation->get_Outs();
    if (m_NewBatter)
    {
        raise(17);
        m_NewBatter = false;
    }
    raise(18);
    m_Match->get_Commands()->ThrowPitch();
    if (m_Match->get_CurrentEvent() == 20)
        m_Events->push_back(20);
    raise(21);
    if (m_Match->get_CurrentEvent() == 21)
        AtBatHandlers::FinishEvent21(); // the pitcher's delivery is over
    if (m_Events->back() != m_Match->get_CurrentEvent())
        m_Events->push_back(m_Match->get_CurrentEvent());
    for (int32_t i = 0; i < 600 && m_Match->get_CurrentEvent() == 22; ++i)
    {
        Frame();
        // The swing's presentation reports the moment of contact.
        if (m_Match->get_CurrentEvent() == 22 && MatchSituation::get_BatContact())
            AtBatHandlers::LaunchBattedBall();
    }
    if (m_Match->get_CurrentEvent() == 23)
    {
        RunUntilLeft(23, 600);
        // The ball's flight plays out (at most 20 game seconds).
        const Ball* ball = m_Match->get_Ball();
        for (int32_t i = 0; i < 1200 && ball != nullptr && ball->get_Mode() == Ball::kBatted &&
                            ball->get_Path() != nullptr && ball->get_Path()->get_Playing();
             ++i)
            Frame();
    }
    else
        Frame(); // commits a pending follow-up (25 after a low pitch)

    line.inning = situation->get_Inning();
    line.bottom = situation->get_IsBottomHalf();
    line.balls = situation->get_Balls();
    line.strikes = situation->get_Strikes();
    line.outs = situation->get_Outs();
    line.pitchType = situation->Pitch.PitchType;
    line.pitchX = situation->Pitch.Arrival.x;
    line.pitchY = situation->Pitch.Arrival.y;
    line.swung = situation->get_Swung();
    line.contact = MatchSituation::get_BatContact();
    line.foul = MatchSituation::get_IsFoul();
    line.bunt = MatchSituation::get_IsBunt();
    line.elevation = situation->get_LaunchElevation();
    line.yaw = situation->get_LaunchYaw();
    line.exitSpeed = situation->get_LaunchSpeed();
    line.phase = MatchSituation::get_PlayPhase();
    line.result = situation->get_AtBatResult();
    m_Events = nullptr;

    const bool atBatOver = line.phase == 3 || line.phase == 4 || line.phase == 5 || line.phase == 6 || line.phase == 7 ||
                           line.phase == 10 || line.phase == 11 || line.phase == 12 || line.outs >= 3;
    if (atBatOver)
        EndAtBat();
    return line;
}
} // namespace game
