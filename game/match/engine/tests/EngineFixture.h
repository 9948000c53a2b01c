#pragma once
// A match of the sample records run by the step sequencer in a test: both
// teams of the match fixture, a sequencer for every mode, the engine's
// generator seeded, and a fixed frame time of 1/60 s.
#include <gtest/gtest.h>

#include "Runtime/Math/Random.h"
#include "game/core/MatchValueTables.h"
#include "game/data/MatchEngineTables.h"
#include "game/match/MatchAudio.h"
#include "game/match/MatchModes.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/actors/UnitSlot.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/PlayResolver.h"
#include "game/match/fielding/FieldManager.h"
#include "game/match/tests/MatchFixture.h"

namespace gametest
{
class TestResolver : public game::PlayResolver
{
public:
    explicit TestResolver(int32_t mode) : m_Mode(mode) {}
    int32_t GetMode() const override { return m_Mode; }
    using game::PlayResolver::UpdatePitchFlight;

private:
    int32_t m_Mode;
};

class EngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        game::FieldManager::get_Instance()->Reset();
        game::MatchModeController::set_Factory([](int32_t mode) -> sys::Ref<game::MatchModeBase> {
            return sys::New<TestResolver>(mode);
        });
        GetGlobalRandom().SetSeed(1);
        game::MatchModeHandler::set_FixedFrameTime(1.0f / 60.0f);
        game::EventTimeTable::Set(std::vector<float>(17, 0.5f));
        game::MatchIntTable::Set(std::vector<int32_t>(14, 1));
    }
    void TearDown() override
    {
        game::MatchState::End();
        game::MatchModeController::set_Factory(nullptr);
        game::MatchModeHandler::set_FixedFrameTime(0.0f);
        game::EventTimeTable::Set({});
        game::MatchIntTable::Set({});
        game::ReactionTable::Clear();
        game::ReactionConditionTable::SetRows({});
    }
    game::MatchState* Start(int32_t kind = 1)
    {
        record = MakeRecord(kind);
        game::MatchState::Begin(record.Get(), nullptr, true);
        game::MatchState::RunCurrentActions();
        game::MatchState::StartCurrent(nullptr);
        match = game::MatchState::get_Current();
        return match;
    }
    TestResolver* Resolver() const { return static_cast<TestResolver*>(match->ModeController->Handler.Get()); }
    game::MatchSituation& Situation() const { return *match->get_Situation(); }
    game::MatchAudio& Audio() const { return *match->get_Audio(); }
    game::FieldManager& Field() const { return *game::FieldManager::get_Instance(); }
    // Runs frames until the current event is the code (at most frames).
    bool RunUntil(int32_t code, int32_t frames = 2000)
    {
        for (int32_t i = 0; i < frames && match->get_CurrentEvent() != code; ++i)
            game::MatchState::FixedUpdateCurrent();
        return match->get_CurrentEvent() == code;
    }

    CardTables cards{MatchTemplates()};
    sys::Ref<game::MatchRecord> record;
    game::MatchState* match = nullptr;
};
} // namespace gametest
