#pragma once
// A started match for the planner tests: the match fixture's two teams, the
// home starter (template 101) with pitches 301 and 302 in his first two
// slots, every ability 50 on a 0-100 skill range, a 0.6 x 0.9 strike zone
// from 0.45 up (centre (0, 0.9)), and the tuning lists all 0 unless a test
// sets an entry. Skill gaps count as a factor of exactly 1.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Runtime/Math/Random.h"
#include "game/core/MatchValueTables.h"
#include "game/core/ParamTables.h"
#include "game/data/MatchCurveTables.h"
#include "game/data/SkillDiffTables.h"
#include "game/data/templates/PitchStyleTable.h"
#include "game/data/tests/TableTestHelpers.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchPlayerAbilities.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/MatchTeam.h"
#include "game/match/fielding/FieldManager.h"
#include "game/match/tests/MatchFixture.h"

namespace gametest
{
using Entries = std::map<int32_t, float>;

inline std::vector<CardTemplate> PlannerTemplates()
{
    std::vector<CardTemplate> templates = MatchTemplates();
    for (CardTemplate& t : templates)
        if (t.id == 101)
            t.skills = {301, 302};
    return templates;
}

class PlannerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        game::FieldManager::get_Instance()->Reset();
        palette = {{0, 100.0f}, {1, 0.0f}, {2, 18.44f}, {3, 0.6f}, {4, 0.9f}, {5, 0.45f}};
        LoadAll();
        game::PitchStyleRow style;
        style.cellWeights.fill(1);
        style.pitchWeights = {1, 1, 0, 0, 0, 0, 0, 0};
        game::PitchStyleTable::Set(101, style);
        record = MakeRecord(1);
        game::MatchState::Begin(record.Get(), nullptr, true);
        game::MatchState::RunCurrentActions();
        match = game::MatchState::get_Current();
        ASSERT_NE(match, nullptr);
        ASSERT_NE(Pitcher(), nullptr);
        ASSERT_NE(Batter(), nullptr);
        Pitcher()->Abilities->Bind(Pitcher());
        Pitcher()->Abilities->Refresh();
    }
    void TearDown() override
    {
        game::MatchState::End();
        game::PitchStyleTable::Clear();
        for (int32_t key = 0; key < game::EngineTuningGrid::kKeys; ++key)
            game::EngineTuningGrid::get_Instance()->Set(key, 2, 0.0f);
        game::TuningTable::SetRows({});
        for (game::IMasterTable* table : Tables())
            table->Clear();
    }

    // Writes and loads every list from the entries below.
    void LoadAll()
    {
        Load("param_list_b", game::ParamListB::get_Instance(), game::ParamListB::kCount, palette);
        Load("param_list_d", game::ParamListD::get_Instance(), game::ParamListD::kCount, pitch);
        Load("pitching_curve", game::PitchingCurve::get_Instance(), game::PitchingCurve::kCount, pc);
        Load("batting_curve", game::BattingCurve::get_Instance(), game::BattingCurve::kCount, bc);
        Load("hitting_tuning", game::HittingTuning::get_Instance(), game::HittingTuning::kCount, ht);
        Load("skill_diff_params", game::SkillDiffParams::get_Instance(), game::SkillDiffParams::kCount,
             {{0, -10.0f}, {1, 10.0f}});
        Entries curve;
        for (int32_t i = 0; i <= 20; ++i)
            curve[i] = 100.0f;
        Load("skill_diff_curve", game::SkillDiffCurve::get_Instance(), 21, curve);
        game::MatchMath::SetupStrikeZone();
    }
    static void SetGrid(const Entries& values)
    {
        for (const auto& [key, value] : values)
            game::EngineTuningGrid::get_Instance()->Set(key, 2, value);
    }

    game::MatchPlayer* Pitcher() const { return match->get_FieldingTeam()->get_Pitcher(); }
    game::MatchPlayer* Batter() const { return match->get_BattingTeam()->get_CurrentBatter(); }
    game::MatchSituation& Situation() const { return *match->Situation; }

    Entries palette, pitch, pc, bc, ht;
    CardTables cards{PlannerTemplates()};
    sys::Ref<game::MatchRecord> record;
    game::MatchState* match = nullptr;

private:
    static std::vector<game::IMasterTable*> Tables()
    {
        return {game::ParamListB::get_Instance(),     game::ParamListD::get_Instance(),
                game::PitchingCurve::get_Instance(),  game::BattingCurve::get_Instance(),
                game::HittingTuning::get_Instance(),  game::SkillDiffParams::get_Instance(),
                game::SkillDiffCurve::get_Instance()};
    }
    void Load(const char* file, game::MasterTable* table, int32_t count, const Entries& values)
    {
        std::string text;
        for (int32_t i = 0; i < count; ++i)
        {
            const auto found = values.find(i);
            text += (found != values.end() ? std::to_string(found->second) : std::string("0")) + "\n";
        }
        cards.Folder().Write(file, text);
        table->Clear();
        ASSERT_TRUE(table->Load()) << file;
    }
};
} // namespace gametest
