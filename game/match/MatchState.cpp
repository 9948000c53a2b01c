#include "game/match/MatchState.h"

#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/core/base/GameLog.h"
#include "game/core/base/GameSettings.h"
#include "game/core/base/GameState.h"
#include "game/core/generic/List.h"
#include "game/match/MatchActionQueue.h"
#include "game/match/MatchIdleTimer.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchModes.h"
#include "game/match/MatchNetController.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchRecordKeeper.h"
#include "game/match/MatchSync.h"
#include "game/match/MatchTeam.h"
#include "game/match/MissionList.h"
#include "game/match/PlayerMatchRecord.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/MatchAudio.h"
#include "game/match/PlayLog.h"
#include "game/match/engine/CameraController.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/MatchFlow.h"
#include "game/match/engine/MatchPlayState.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/PlaySyncState.h"
#include "game/match/engine/ReactionDirector.h"
#include "game/match/fielding/FieldManager.h"
#include "game/net/ResponseDataHolder.h"
#include "game/match/sim/MatchDriver.h"
#include "game/presentation/PlayerActionPresenter.h"
#include "game/presentation/PlayerModel.h"
#include "game/presentation/StadiumEnvironment.h"
#include "game/ui/MatchExtraList.h"
#include "game/ui/OverlayDriver.h"
#include "game/ui/TeamCounters.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/DeviceSettings.h"
#include "scripting-api/Core/Time.h"

namespace game
{
namespace
{
struct Context
{
    sys::Ref<MatchRecord> record;
    sys::Ref<MatchState> current;
    sys::Ref<MatchDriver> driver;
    sys::Ref<MatchNetController> net;
    sys::Ref<MatchActionQueue> queue;
};

Context& Slots()
{
    static Context context;
    return context;
}
} // namespace

// ------------------------------------------------------------ event state

void MatchEventState::SetPending(int32_t code, bool commitNow)
{
    if (PendingCode != 0)
        GameLog::WarningFormat("[{0:F2}] match event {1} was never committed.",
                               {sys::Box<float>(BrumeEngine::Time::get_realtimeSinceStartup()),
                                sys::Box<int32_t>(PendingCode)});
    PendingCode = code;
    if (commitNow)
        Commit();
}

void MatchEventState::Commit()
{
    if (PendingCode == 0)
        return;
    MatchModeController* modes = Owner->ModeController.Get();
    MatchPresenter* presenter = Owner->Presenter.Get();
    if (PendingCode == CurrentCode)
    {
        GameLog::WarningFormat("[{0:F2}] match event {1} entered again.",
                               {sys::Box<float>(BrumeEngine::Time::get_realtimeSinceStartup()),
                                sys::Box<int32_t>(PendingCode)});
    }
    else
    {
        if (modes != nullptr)
            modes->LeaveEvent(CurrentCode);
        if (presenter != nullptr)
            presenter->LeaveEvent(CurrentCode);
        if (PendingCode == 32 && modes != nullptr)
            modes->FollowTarget();
        if (CurrentCode == 29 && modes != nullptr)
        {
            modes->Apply();
            if (presenter != nullptr)
                presenter->Switch(modes->RequestedMode, true, PendingCode);
        }
        CurrentCode = PendingCode;
    }
    PendingCode = 0;
    if (modes != nullptr)
        modes->EnterEvent(CurrentCode);
    if (presenter != nullptr)
        presenter->EnterEvent(CurrentCode);
}

void MatchEventState::Update()
{
    if (Owner->Presenter != nullptr)
        Owner->Presenter->Update(CurrentCode);
}

void MatchEventState::FixedUpdate()
{
    if (Owner->ModeController != nullptr)
        Owner->ModeController->FixedUpdate(CurrentCode);
    Commit();
}

// ------------------------------------------------------------ the match

MatchState::MatchState()
{
    Slots().current = this;
    PlayerModel::set_CurrentMatch(this);
    Countdown.SetCode(false);
}

// Out of line: the engine's parts are complete only here.
MatchState::~MatchState() = default;

MatchPlayState* MatchState::get_PlayState() const
{
    return dynamic_cast<MatchPlayState*>(PlayStateObject.Get());
}

bool MatchState::get_HasFreeCamera() const
{
    const int32_t mode = get_Mode();
    return mode == 2 || mode == 5 || mode == 12;
}

bool MatchState::get_NoFatigue() const
{
    const int32_t mode = get_Mode();
    return mode == 3 || mode == 6 || mode == 12 || mode == 14;
}

bool MatchState::Initialize(MatchRecord* record, bool light)
{
    if (record == nullptr)
        RaiseNullReference();
    FieldManager* field = FieldManager::get_Instance();
    ++field->Containers.Prepares;
    Situation = std::make_unique<MatchSituation>();
    Situation->SetUp(record->Info);
    Situation->StartCountdown();
    EventState = sys::New<MatchEventState>(this);
    TeamEntryList* teams = record->get_Teams();
    if (teams == nullptr)
        RaiseNullReference();
    AwayTeam = sys::New<MatchTeam>(this);
    AwayTeam->Init(teams->FindBySide(0));
    HomeTeam = sys::New<MatchTeam>(this);
    HomeTeam->Init(teams->FindBySide(1));
    PlayStateObject = sys::New<PlayState>();
    Log = sys::New<PlayLog>();
    ModeController = sys::New<MatchModeController>(this);
    // The engine plays its sounds and HUD results in light matches too.
    Audio = sys::New<MatchAudio>();
    Hud = sys::New<MatchHud>();
    if (!light)
    {
        Presenter = sys::New<MatchPresenter>();
        Work = sys::New<PlayWork>();
        Audio->Init();
        Model = sys::New<PlayerModel>();
        Model->Reset(0);
        Counters = sys::New<TeamCounters>();
        if (BallObject == nullptr)
            BallObject = field->get_Ball();
        Support = sys::New<FlowSupport>();
        Support->Clear();
    }
    FieldSlots = sys::New<UnitSlot>(this);
    FieldSlots->Init(light);
    RecordKeeper = sys::New<MatchRecordKeeper>(this);
    RecordKeeper->Init();
    Flow = sys::New<MatchFlow>(this);
    Flow->Reset(0);
    IdleTimer = sys::New<MatchIdleTimer>();
    IdleTimer->Init();
    Overlay = sys::New<OverlayDriver>(this);
    Overlay->Init(light);
    Extras = sys::New<MatchExtraList>();
    Missions = record->get_Missions();
    if (!light)
        ModelCameraObject = sys::New<ModelCamera>(Model.Get());
    FieldPlayInfo* info = MatchMath::SetupStrikeZone();
    if (record->MatchKind == 2 || record->MatchKind == 3)
        Sync = sys::New<MatchSync>(this);
    m_FieldSide = sys::New<FieldSide>(this);
    field->Relay.Side = m_FieldSide.Get();
    field->Relay.Sink = get_CurrentNetController();
    info->StatRowId = record->Info.StatRowId;
    info->StatRowOpen = MatchMath::IsStatRowOpen(record->Info.StatRowId);
    return true;
}

void MatchState::ResetPlayWork()
{
    if (Work != nullptr)
        Work->Reset();
}

void MatchState::ReleaseMatch()
{
    if (AwayTeam != nullptr)
        AwayTeam->ReleaseMatch();
    if (HomeTeam != nullptr)
        HomeTeam->ReleaseMatch();
    if (ModelCameraObject != nullptr)
        ModelCameraObject->Release();
    if (Model != nullptr)
        Model->Release();
    if (Overlay != nullptr)
        Overlay->Release();
    if (FieldSlots != nullptr)
        FieldSlots->ReleaseSlots();
    if (Sync != nullptr)
        Sync->Reset();
    if (Log != nullptr)
    {
        Log->First.clear();
        Log->Second.clear();
    }
    if (RecordKeeper != nullptr)
        RecordKeeper->Reset();
    if (Camera != nullptr)
        Camera->Reset();
    if (Audio != nullptr)
        Audio->ClearChannels();
    if (ModeController != nullptr && ModeController->Handler != nullptr)
        ModeController->Handler->End();
    Situation.reset();
    EventState = nullptr;
    ModeController = nullptr;
    Presenter = nullptr;
    PlayStateObject = nullptr;
    Log = nullptr;
    Commands = nullptr;
    Director = nullptr;
    Camera = nullptr;
    SyncState = nullptr;
    Audio = nullptr;
    Hud = nullptr;
    BallObject = nullptr;
    FieldSlots = nullptr;
    IdleTimer = nullptr;
    Flow = nullptr;
    Work = nullptr;
    RecordKeeper = nullptr;
    Sync = nullptr;
    Missions = nullptr;
    Counters = nullptr;
    Extras = nullptr;
    Overlay = nullptr;
    Model = nullptr;
    ModelCameraObject = nullptr;
    Support = nullptr;
    AwayTeam = nullptr;
    HomeTeam = nullptr;
    if (MatchModeBase::get_ActiveMatch() == this)
        MatchModeBase::set_ActiveMatch(nullptr);
    if (PlayerModel::get_CurrentMatch() == this)
        PlayerModel::set_CurrentMatch(nullptr);
    if (Slots().current.Get() == this)
        Slots().current = nullptr;
    FieldManager* field = FieldManager::get_Instance();
    ++field->Containers.Clears;
    // The relay must not forward to objects of a match that is gone.
    if (m_FieldSide != nullptr && field->Relay.Side == m_FieldSide.Get())
        field->Relay = FieldManager::EventRelay();
    m_FieldSide = nullptr;
}

void MatchState::Update()
{
    if (get_IsPaused())
        return;
    FieldManager* field = FieldManager::get_Instance();
    field->RunActorCommand(25);
    field->RunBaseCommand(24);
    ++field->Containers.Steps;
    EventState->Update();
    AwayTeam->UpdatePlayers();
    HomeTeam->UpdatePlayers();
    if (Camera != nullptr)
        Camera->Step(Support.Get());
    if (Audio != nullptr)
        Audio->StepVoice();
    if (Countdown.get_Code())
        Countdown.set_Value(Countdown.get_Value() + BrumeEngine::Time::get_deltaTime());
    if (IdleTimer != nullptr)
        IdleTimer->Step(BrumeEngine::Time::get_deltaTime());
}

void MatchState::LateUpdate() {}

void MatchState::FixedUpdate()
{
    if (get_IsPaused())
        return;
    FieldSlots->FixedStep();
    if (Overlay != nullptr)
        Overlay->Step();
    EventState->FixedUpdate();
    if (Camera != nullptr)
        Camera->FixedStep();
}

void MatchState::ResetPlay()
{
    Countdown.SetCode(false);
    Accumulated = 0.0f;
    FieldManager* field = FieldManager::get_Instance();
    field->RunActorCommand(3);
    field->RunBaseCommand(1);
    if (Overlay != nullptr)
        Overlay->Reset();
    PlayStateObject->Reset();
}

void MatchState::RaiseEvent(int32_t code, bool commitNow)
{
    if (EventState == nullptr)
        RaiseNullReference();
    if (code != 33 && EventState->CurrentCode == 32)
        EventState->SetPending(33, true);
    if (code == 7)
    {
        const MatchRecord* record = get_CurrentRecord();
        if (record != nullptr && (record->MatchKind == 1 || record->MatchKind == 4))
            code = 8;
    }
    if (code == 18 || code == 21)
    {
        MatchTeam* batting = get_BattingTeam();
        MatchPlayer* batter =
            batting != nullptr && batting->Lineup != nullptr ? batting->get_CurrentBatter() : nullptr;
        if (batter != nullptr)
        {
            PlayerActionPresenter::Show(batter->get_ActorRole(), 0, 0, 0);
            FieldManager::get_Instance()->RunBaseCommand(8, -1);
        }
    }
    EventState->SetPending(code, commitNow);
    if (IdleTimer != nullptr)
        IdleTimer->Counter = 0;
}

void MatchState::SetMode(int32_t mode, bool applyNow)
{
    const int32_t code = get_CurrentEventCode();
    ModeController->Request(mode, applyNow, code);
    if (Presenter != nullptr)
        Presenter->Switch(mode, applyNow, code);
}

void MatchState::BeginHalfInning(int32_t half, bool skipStart, int32_t arg)
{
    get_BattingTeam()->PitchingChangeMade = false;
    get_FieldingTeam()->PitchingChangeMade = false;
    if (skipStart)
        return;
    if (Situation == nullptr)
        RaiseNullReference();
    const int32_t inning = Situation->get_Inning();
    StadiumEnvironment::Apply(2 * inning - 2 + (half == 1 ? 1 : 0), arg, -1.0f);
    SortPlayerLists();
}

namespace
{
void PlaceByOrder(MatchTeam::Players& list, int32_t (*order)(const MatchPlayer&))
{
    const int32_t size = list.Count();
    std::vector<sys::Ref<MatchPlayer>> placed(static_cast<size_t>(size));
    std::vector<sys::Ref<MatchPlayer>> rest;
    for (const sys::Ref<MatchPlayer>& player : list)
    {
        if (player == nullptr)
            continue;
        const int32_t index = order(*player);
        if (index >= 0 && index < size && placed[static_cast<size_t>(index)] == nullptr)
            placed[static_cast<size_t>(index)] = player;
        else
            rest.push_back(player);
    }
    size_t next = 0;
    for (sys::Ref<MatchPlayer>& slot : placed)
        if (slot == nullptr && next < rest.size())
            slot = rest[next++];
    for (int32_t i = 0; i < size; ++i)
        list[i] = placed[static_cast<size_t>(i)];
}

int32_t BatterOrderOf(const MatchPlayer& player) { return player.Position.BatterOrder; }
int32_t PitcherOrderOf(const MatchPlayer& player) { return player.Position.PitcherOrder; }
} // namespace

void MatchState::SortPlayerLists()
{
    for (MatchTeam* team : {get_BattingTeam(), get_FieldingTeam()})
    {
        if (team->Lineup != nullptr)
            PlaceByOrder(*team->Lineup, BatterOrderOf);
        if (team->Staff != nullptr)
            PlaceByOrder(*team->Staff, PitcherOrderOf);
    }
}

void MatchState::ForEachPlayer(bool battingOnly, const std::function<void(MatchPlayer&)>& action)
{
    MatchTeam* batting = get_BattingTeam();
    MatchTeam* fielding = battingOnly ? nullptr : get_FieldingTeam();
    for (MatchTeam* team : {batting, fielding})
        if (team != nullptr)
            for (MatchTeam::Players* list : {team->Lineup.Get(), team->Staff.Get()})
            if (list != nullptr)
                for (const sys::Ref<MatchPlayer>& player : *list)
                    if (player != nullptr)
                        action(*player);
}

namespace
{
void RefreshStatBlock(MatchPlayer& player)
{
    if (player.Abilities != nullptr)
        player.Abilities->Refresh();
}

void RefreshRecord(MatchPlayer& player)
{
    if (player.Record != nullptr)
        player.Record->RefreshSeasonView();
}
} // namespace

void MatchState::ForEachPlayerStatBlock() { ForEachPlayer(false, RefreshStatBlock); }
void MatchState::ForEachPlayerRecord() { ForEachPlayer(false, RefreshRecord); }
void MatchState::RefreshBattingStatBlocks() { ForEachPlayer(true, RefreshStatBlock); }
void MatchState::RefreshBattingRecords() { ForEachPlayer(true, RefreshRecord); }

void MatchState::LinkBatterToPitcher(MatchPlayer* batter, MatchPlayer* pitcher)
{
    if (batter == nullptr || pitcher == nullptr || batter->Record == nullptr || pitcher->Record == nullptr)
        return;
    batter->Record->SetOpponent(pitcher->Record);
}

void MatchState::StepNetwork()
{
    MatchNetController* net = get_CurrentNetController();
    if (net == nullptr || Situation == nullptr)
        RaiseNullReference();
    const int32_t step = Situation->StepCode;
    // Current code -> the step code it waits for and the step it sends.
    auto answer = [&](int32_t waitedFor, int32_t send) {
        if (step == waitedFor)
            net->SendStep(send);
    };
    switch (get_CurrentEventCode())
    {
    case 0:
        if (AwayTeam->SideStatus == 0 || HomeTeam->SideStatus == 0)
            net->SendStep(18);
        RaiseEvent(2, true);
        break;
    case 2:
        net->SendStep(18);
        break;
    case 8:
        answer(7, 7);
        break;
    case 17:
        answer(9, 9);
        break;
    case 18:
        RaiseEvent(18, true);
        break;
    case 20:
        PlayStateObject->Reset();
        PlayStateObject->Reset();
        net->SendPitchAndSwing();
        break;
    case 22:
        Situation->StepFlag = true;
        break;
    case 24:
    case 28:
    case 30:
        answer(18, 18);
        break;
    case 29:
        answer(15, 15);
        break;
    case 31:
        answer(20, 20);
        break;
    case 33:
        net->SendStep(24);
        break;
    case 34:
        answer(22, 22);
        break;
    case 35:
        if (!Situation->PromptFlag)
            net->SendPrompt(false, AwayTeam->get_IsUserTeam() ? 1 : 0, false);
        break;
    default:
        break;
    }
}

MatchTeam* MatchState::get_BattingTeam() const
{
    if (Situation == nullptr)
        RaiseNullReference();
    return Situation->get_IsBottomHalf() ? HomeTeam.Get() : AwayTeam.Get();
}

MatchTeam* MatchState::get_FieldingTeam() const
{
    if (Situation == nullptr)
        RaiseNullReference();
    return Situation->get_IsBottomHalf() ? AwayTeam.Get() : HomeTeam.Get();
}

int32_t MatchState::get_CurrentEventCode() const
{
    if (EventState == nullptr)
        RaiseNullReference();
    return EventState->CurrentCode;
}

int32_t MatchState::get_Mode() const
{
    if (ModeController == nullptr || ModeController->Handler == nullptr)
        return 15;
    return ModeController->Handler->GetMode();
}

bool MatchState::get_IsNetworkMode() const
{
    const int32_t mode = get_Mode();
    return mode == 4 || mode == 5;
}

bool MatchState::get_IsModeGroupA() const
{
    const int32_t mode = get_Mode();
    return mode == 1 || mode == 4 || mode == 9 || mode == 11;
}

bool MatchState::get_IsModeGroupB() const
{
    const int32_t mode = get_Mode();
    return mode == 2 || mode == 5 || mode == 12;
}

bool MatchState::get_IsModeGroupC() const
{
    const int32_t mode = get_Mode();
    return mode == 3 || mode == 6 || mode == 12 || mode == 14;
}

int32_t MatchState::get_ModeSide() const
{
    switch (get_Mode())
    {
    case 12:
    case 13:
    case 14:
        return 2;
    case 2:
    case 5:
        return 1;
    default:
        return 0;
    }
}

bool MatchState::get_IsPaused() const
{
    if (get_IsNetworkMode())
        return false;
    return Situation != nullptr && Situation->IsPaused;
}

namespace
{
const MatchSituation& SituationOf(const MatchState& match)
{
    if (match.Situation == nullptr)
        RaiseNullReference();
    return *match.Situation;
}
} // namespace

bool MatchState::get_RuleFlag1() const { return SituationOf(*this).RuleFlag1; }
bool MatchState::get_RuleFlag2() const { return SituationOf(*this).RuleFlag2; }
bool MatchState::get_EngineFlag() const { return SituationOf(*this).EngineFlag; }
bool MatchState::get_SettingFlag2() const { return GameSettings::GetFlag(kSettingMatchOption2); }
bool MatchState::get_SettingFlag3() const { return GameSettings::GetFlag(kSettingMatchOption3); }
int32_t MatchState::get_SettingA() const { return GameSettings::GetValue(kSettingGameSpeed); }
int32_t MatchState::get_SettingB() const { return GameSettings::GetFlag(kSettingMatchOption8) ? 1 : 0; }
int32_t MatchState::get_SettingC() const { return GameSettings::GetValue(kSettingRecordSwitch); }

CameraController* MatchState::get_CameraManager()
{
    return get_Current() != nullptr ? get_Current()->Camera.Get() : nullptr;
}

bool MatchState::get_SettingFlag4() const
{
    return !get_IsNetworkMode() && GameSettings::GetFlag(4);
}

bool MatchState::get_SettingFlag5() const
{
    return !get_IsNetworkMode() && GameSettings::GetFlag(5);
}

// ------------------------------------------------------------ current match context

MatchState* MatchState::get_Current()
{
    return Slots().current.Get();
}

void MatchState::set_Current(MatchState* match)
{
    Slots().current = match;
}

MatchRecord* MatchState::get_CurrentRecord()
{
    return Slots().record.Get();
}

void MatchState::set_CurrentRecord(MatchRecord* record)
{
    Slots().record = record;
}

MatchDriver* MatchState::get_CurrentDriver()
{
    return Slots().driver.Get();
}

MatchNetController* MatchState::get_CurrentNetController()
{
    return Slots().net.Get();
}

MatchActionQueue* MatchState::get_CurrentActionQueue()
{
    return Slots().queue.Get();
}

void MatchState::set_CurrentActionQueue(MatchActionQueue* queue)
{
    Slots().queue = queue;
}

bool MatchState::Begin(MatchRecord* record, MatchActionQueue* queue, bool light)
{
    if (record == nullptr)
        RaiseNullReference();
    Context& slots = Slots();
    slots.record = record;
    sys::Ref<MatchState> match = sys::New<MatchState>();
    slots.current = match;
    slots.net = sys::New<MatchNetController>(match.Get());
    slots.queue = queue != nullptr ? sys::Ref<MatchActionQueue>(queue) : sys::New<MatchActionQueue>();
    // The start value comes from the server: the tables treat a row they do
    // not hold as a miss.
    const int32_t row = record->Info.StartValue;
    TuningTable::set_RowIndex(row);
    EngineTuningGrid::SetVariant(row);
    match->Initialize(record, light);
    if (light)
        CreateDriver(0, false);
    else if (record->ModeValue == 3 || record->ModeValue == 6)
    {
        if (record->Options == nullptr)
            RaiseNullReference();
        CreateDriver(1, record->Options->Flags[1]);
    }
    return true;
}

void MatchState::CreateDriver(int32_t kind, bool run)
{
    Slots().driver = sys::New<MatchDriver>(kind == 1 ? 1 : 0);
    Slots().driver->Start(get_Current(), kind);
    if (run)
        Slots().driver->Run();
}

void MatchState::RunCurrentActions()
{
    if (get_CurrentActionQueue() == nullptr)
        RaiseNullReference();
    get_CurrentActionQueue()->RunAll();
}

void MatchState::End()
{
    Context& slots = Slots();
    if (slots.current != nullptr)
        slots.current->ReleaseMatch();
    slots = Context();
}

void MatchState::StartCurrent(std::function<sys::Ref<MatchPresenterState>(int32_t)> factory)
{
    MatchState& match = Require();
    if (match.Presenter != nullptr)
        match.Presenter->Factory = static_cast<std::function<sys::Ref<MatchPresenterState>(int32_t)>&&>(factory);
    const MatchRecord* record = get_CurrentRecord();
    match.SetMode(record != nullptr ? record->ModeValue : 15, true);
    match.Situation->LocalStepFlag = !match.get_IsNetworkMode();
    MatchSync::InstallHooks();
    // A resumed match continues where its snapshot stands.
    if (record != nullptr && record->Options != nullptr)
        record->Options->ApplyTo(&match, false);
}

namespace
{
bool CanStep()
{
    MatchActionQueue* queue = MatchState::get_CurrentActionQueue();
    return MatchState::get_Current() != nullptr && (queue == nullptr || queue->IsDone);
}
} // namespace

void MatchState::UpdateCurrent()
{
    if (CanStep())
        get_Current()->Update();
}

void MatchState::LateUpdateCurrent()
{
    if (CanStep())
        get_Current()->LateUpdate();
}

void MatchState::FixedUpdateCurrent()
{
    if (CanStep())
        get_Current()->FixedUpdate();
}

bool MatchState::get_IsStartPending()
{
    const MatchActionQueue* queue = get_CurrentActionQueue();
    return queue != nullptr && !queue->IsDone;
}

MatchState& MatchState::Require()
{
    MatchState* match = get_Current();
    if (match == nullptr)
        RaiseNullReference();
    return *match;
}

MatchSituation* MatchState::GetCurrentSituation()
{
    return get_Current() != nullptr ? get_Current()->Situation.get() : nullptr;
}

bool MatchState::HasCurrentSituation()
{
    return GetCurrentSituation() != nullptr;
}

int32_t MatchState::GetCurrentRecordSubKind()
{
    return get_CurrentRecord() != nullptr ? get_CurrentRecord()->SubKind : 0;
}

namespace
{
MatchSituation& RequireSituation()
{
    MatchSituation* situation = MatchState::GetCurrentSituation();
    if (situation == nullptr)
        RaiseNullReference();
    return *situation;
}
} // namespace

LineScore& MatchState::GetCurrentLineScore() { return RequireSituation().get_LineScore(); }
int32_t MatchState::GetCurrentAwayRuns() { return RequireSituation().GetAwayRuns(); }
int32_t MatchState::GetCurrentHomeRuns() { return RequireSituation().GetHomeRuns(); }
MatchTeam* MatchState::GetCurrentBattingTeam() { return Require().get_BattingTeam(); }
MatchTeam* MatchState::GetCurrentFieldingTeam() { return Require().get_FieldingTeam(); }
MatchTeam* MatchState::GetCurrentAwayTeam() { return Require().AwayTeam.Get(); }
MatchTeam* MatchState::GetCurrentHomeTeam() { return Require().HomeTeam.Get(); }

MatchPlayer* MatchState::GetCurrentSlotPlayer(int32_t code)
{
    MatchState& match = Require();
    if (match.FieldSlots == nullptr)
        RaiseNullReference();
    return match.FieldSlots->GetByType(code);
}

int32_t MatchState::GetCurrentMode() { return Require().get_Mode(); }
bool MatchState::GetCurrentIsNetworkMode() { return Require().get_IsNetworkMode(); }
bool MatchState::GetCurrentIsModeGroupA() { return Require().get_IsModeGroupA(); }
bool MatchState::GetCurrentIsModeGroupB() { return Require().get_IsModeGroupB(); }
void MatchState::SetCurrentMode(int32_t mode, bool applyNow) { Require().SetMode(mode, applyNow); }
int32_t MatchState::GetCurrentInning() { return RequireSituation().get_Inning(); }
bool MatchState::GetCurrentIsBottom() { return RequireSituation().get_IsBottomHalf(); }
int32_t MatchState::GetCurrentOuts() { return RequireSituation().get_Outs(); }
int32_t MatchState::GetCurrentBalls() { return RequireSituation().get_Balls(); }
int32_t MatchState::GetCurrentStrikes() { return RequireSituation().get_Strikes(); }
bool MatchState::GetCurrentBallInPlay() { return RequireSituation().BallInPlay; }
BrumeEngine::Vector2 MatchState::GetCurrentPitchSecondPoint() { return RequireSituation().Pitch.Aim; }
int32_t MatchState::GetCurrentPlayPhase()
{
    RequireSituation();
    return FieldManager::GetPlayPhase();
}
bool MatchState::GetCurrentSettingFlag3() { return Require().get_SettingFlag3(); }
bool MatchState::GetCurrentUserOption4() { return Require().get_SettingFlag4(); }
bool MatchState::GetCurrentUserOption5() { return Require().get_SettingFlag5(); }
int32_t MatchState::GetCurrentEventCode() { return Require().get_CurrentEventCode(); }
void MatchState::RaiseCurrentEvent(int32_t code) { Require().RaiseEvent(code, false); }
bool MatchState::GetCurrentValue() { return Require().DisplaySwitch; }
void MatchState::SetCurrentValue(bool value) { Require().DisplaySwitch = value; }
} // namespace game

namespace game
{
MatchFlow* MatchState::GetCurrentFlow()
{
    return get_Current() != nullptr ? get_Current()->Flow.Get() : nullptr;
}

namespace
{
MatchFlow& RequireFlow(MatchState& match)
{
    if (match.Flow == nullptr)
        RaiseNullReference();
    return *match.Flow;
}

PlayState& RequirePlayState(MatchState& match)
{
    if (match.PlayStateObject == nullptr)
        RaiseNullReference();
    return *match.PlayStateObject;
}
} // namespace

void MatchState::StepCurrentFlow()
{
    MatchState& match = Require();
    if (match.get_IsNetworkMode())
        RequireFlow(match).StepNetwork();
    else
        RequireFlow(match).StepLocal();
}

void MatchState::CallCurrentFlow(int32_t a, int32_t b) { RequireFlow(Require()).Call(a, b); }

void MatchState::SetFlowStep(int32_t step, bool flag) { RequireFlow(*this).SetStep(step, flag, get_CurrentEvent()); }

void MatchState::PlayCurrentSound(int32_t id)
{
    MatchState* match = get_Current();
    if (match != nullptr && match->Audio != nullptr)
        match->Audio->PlayEffect(id);
}

PlayLog* MatchState::GetCurrentPlayLog() { return Require().Log.Get(); }

int32_t MatchState::GetCurrentSettingA() { return Require().get_SettingA(); }
int32_t MatchState::GetCurrentSettingB() { return Require().get_SettingB(); }
int32_t MatchState::GetCurrentSettingC() { return Require().get_SettingC(); }

AtBatRecord* MatchState::SetCurrentAtBatPoint(float x, float y)
{
    return RequirePlayState(Require()).get_AtBatRecord()->SetPoint(x, y);
}

AtBatRecord* MatchState::SetCurrentAtBatSecondPoint(float x, float y)
{
    return RequirePlayState(Require()).get_AtBatRecord()->SetSecondPoint(x, y);
}

int32_t MatchState::GetCurrentAtBatValueA() { return RequirePlayState(Require()).AtBat.ValueA; }
int32_t MatchState::GetCurrentAtBatValueB() { return RequirePlayState(Require()).AtBat.ValueB; }
float MatchState::GetCurrentAtBatFloat() { return RequirePlayState(Require()).AtBat.FloatValue; }
int32_t MatchState::GetCurrentAtBatInt() { return RequirePlayState(Require()).AtBat.IntValue; }

// The field controller's play kind and its two play flags (the values the
// missions test).
int32_t MatchState::GetCurrentFieldValue1()
{
    Require();
    return FieldManager::get_Instance()->get_PlayInfo()->PlayKind;
}

bool MatchState::GetCurrentFieldFlag()
{
    Require();
    return FieldManager::get_Instance()->get_PlayInfo()->PlayFlagA;
}

bool MatchState::GetCurrentFieldValue2()
{
    Require();
    return FieldManager::get_Instance()->get_PlayInfo()->PlayFlagB;
}

std::vector<PitchHistoryEntry>& MatchState::GetCurrentSituationList() { return RequireSituation().PitchHistory; }
} // namespace game

namespace game
{
MatchScore* MatchState::GetCurrentScoreRecord()
{
    switch (GameMode::get_Current())
    {
    case 11: {
        ItemResult* result = ResponseDataHolder::get_ItemResult();
        if (result == nullptr || result->get_Item() == nullptr)
            RaiseNullReference();
        LevelEntry* level = result->get_Item()->GetLevelEntry();
        return level != nullptr ? dynamic_cast<MatchScore*>(level->Score.Get()) : nullptr;
    }
    case 10: {
        MatchInfo* info = ResponseDataHolder::get_MatchInfo();
        if (info == nullptr || info->get_Sides() == nullptr)
            RaiseNullReference();
        auto* record = dynamic_cast<MatchRecord*>(info->get_Sides()->get_Extra());
        if (record == nullptr)
            RaiseNullReference();
        return record->get_Score();
    }
    default:
        return nullptr;
    }
}

void MatchState::SetShadowDistance(float distance)
{
    if (GameSettings::GetChoice(kSettingQualityChoice) != 2)
        return;
    static const float engineDefault = BrumeEngine::QualitySettings::get_shadowDistance();
    BrumeEngine::QualitySettings::set_shadowDistance(distance > 0.0f ? distance : engineDefault);
}
} // namespace game
