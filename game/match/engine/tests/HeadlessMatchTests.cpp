#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/data/PlayerAbilities.h"
#include "game/data/cards/PlayerCard.h"
#include "game/match/MatchMath.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/match/TeamEntry.h"
#include "game/match/engine/HeadlessMatch.h"
#include "game/match/engine/MatchRecord.h"
#include "game/match/engine/tests/SampleDataStart.h"
#include "game/match/fielding/FieldManager.h"
#include "game/presentation/stadium/tests/StadiumFixture.h"

namespace
{
using game::HeadlessMatch;
using game::PitchLine;

class HeadlessMatchTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { gametest::StartWithSampleData(); }

    // One record (and its cards) serves every run of a test.
    std::vector<PitchLine> Run(uint32_t seed, int32_t pitches)
    {
        HeadlessMatch run;
        if (record == nullptr)
            record = HeadlessMatch::BuildSampleRecord();
        EXPECT_NE(record, nullptr);
        std::vector<PitchLine> lines;
        if (record == nullptr || !run.Start(record.Get(), seed))
        {
            ADD_FAILURE() << "the match did not begin";
            return lines;
        }
        for (int32_t i = 0; i < pitches; ++i)
            lines.push_back(run.RunPitch());
        run.Stop();
        return lines;
    }

    gametest::StadiumScope stadium;
    sys::Ref<game::MatchRecord> record;
};

std::string Join(const std::vector<PitchLine>& lines)
{
    std::string text;
    for (const PitchLine& line : lines)
        text += line.ToString() + "\n";
    return text;
}
} // namespace

// Seed 1 over the sample teams: sixty pitches, one line each, as stored;
// the same seed twice gives the same lines. BRUME_UPDATE_GOLDEN=1 rewrites
// the stored file (after a change of behaviour that was meant).
TEST_F(HeadlessMatchTest, PlayByPlayOfSeedOne)
{
    const std::string path = std::string(BRUME_ENGINE_TEST_DATA) + "/play_by_play_seed1.txt";
    const std::string first = Join(Run(1, 60));
    EXPECT_EQ(Join(Run(1, 60)), first);
    if (const char* update = std::getenv("BRUME_UPDATE_GOLDEN"); update != nullptr && std::string(update) == "1")
        std::ofstream(path) << first;
    std::ifstream stored(path);
    ASSERT_TRUE(stored.good()) << path;
    const std::string expected((std::istreambuf_iterator<char>(stored)), std::istreambuf_iterator<char>());
    EXPECT_EQ(first, expected);
}

// Over 100 seeds: the count and the outs stay in range; a walk comes exactly
// with ball four (on a count of three balls), a strikeout exactly with strike three or a two-strike
// bunted foul; a two-strike foul adds no strike. The sample data plays like a
// match: the computer throws more than one pitch to more than one cell, and
// every kind of pitch result turns up.
TEST_F(HeadlessMatchTest, CountInvariantsOverAHundredSeeds)
{
    int32_t strikeouts = 0;
    std::map<std::string, int32_t> results;
    std::set<int32_t> types;
    std::set<int32_t> cells;
    for (uint32_t seed = 1; seed <= 100; ++seed)
    {
        for (const PitchLine& line : Run(seed, 30))
        {
            types.insert(line.pitchType);
            if (game::MatchMath::IsInsideZone(line.pitchX, line.pitchY))
                cells.insert(game::MatchMath::GetZoneCell(line.pitchX, line.pitchY));
            const bool strike = line.phase == 1 || line.phase == 5;
            ++results[line.phase == 2 || line.phase == 4 ? "ball"
                      : strike && !line.swung            ? "called strike"
                      : strike                           ? "swinging strike"
                      : line.phase == 13                 ? "foul"
                      : line.phase >= 10 && line.phase <= 12 ? "in play"
                                                             : "other"];
            results["walk"] += line.result == 6 ? 1 : 0;
            SCOPED_TRACE("seed " + std::to_string(seed) + ": " + line.ToString());
            ASSERT_LE(line.balls, 4);
            ASSERT_LE(line.strikes, 3);
            ASSERT_LE(line.outs, 3);
            // Ball four is the walk itself: the count keeps its three balls.
            if (line.result == 6)
            {
                EXPECT_EQ(line.ballsBefore, 3);
                EXPECT_EQ(line.balls, 3);
                EXPECT_EQ(line.phase, 4);
            }
            if (line.phase == 4)
                EXPECT_TRUE(line.result == 6 || line.result == 9);
            // Ball four is never an ordinary ball, strike three never an
            // ordinary strike.
            if (line.phase == 2)
                EXPECT_LT(line.ballsBefore, 3);
            if (line.phase == 1)
                EXPECT_LT(line.strikesBefore, 2);
            // The foul flag is the pitch's own: set by contact only.
            if (line.foul)
                EXPECT_TRUE(line.contact);
            if (line.result == 1)
            {
                ++strikeouts;
                EXPECT_EQ(line.strikesBefore, 2);
                EXPECT_EQ(line.phase, 5);
                EXPECT_EQ(line.outs, line.outsBefore + 1);
            }
            if (line.phase == 5)
                EXPECT_EQ(line.result, 1);
            if (line.phase == 7) // the bunted foul with two strikes is a strikeout
            {
                ++strikeouts;
                EXPECT_EQ(line.strikesBefore, 2);
                EXPECT_EQ(line.outs, line.outsBefore + 1);
            }
            if (line.phase == 13 && line.strikesBefore == 2)
                EXPECT_EQ(line.strikes, 2);
        }
    }
    EXPECT_GT(strikeouts, 0);
    EXPECT_GE(types.size(), 4u);
    EXPECT_EQ(cells.size(), 9u);
    for (const char* kind : {"ball", "called strike", "swinging strike", "foul", "in play", "walk"})
        EXPECT_GT(results[kind], 0) << kind;
}

// Matches one after another in one process, each over a record of its own:
// once the records are dropped, their cards' ability blocks are freed too
// (a leak here shows under LeakSanitizer as well).
TEST_F(HeadlessMatchTest, RecordsOfFinishedMatchesAreFreed)
{
    std::vector<sys::WeakRef<game::PlayerAbilities>> blocks;
    for (uint32_t seed = 1; seed <= 3; ++seed)
    {
        record = HeadlessMatch::BuildSampleRecord();
        ASSERT_NE(record, nullptr);
        for (const game::TeamEntry* team : {record->Teams->GetFirst(), record->Teams->GetSecond()})
            for (int32_t k = 0; k < team->Players->Count(); ++k)
                blocks.emplace_back((*team->Players)[k]->Abilities);
        Run(seed, 10);
        record = nullptr;
    }
    sys::RuntimeCollectPending();
    ASSERT_EQ(blocks.size(), 3u * 28u);
    for (const sys::WeakRef<game::PlayerAbilities>& block : blocks)
        EXPECT_EQ(block.Get(), nullptr);
}

// Each delivery aims the field's commands at the pitch's aim point.
TEST_F(HeadlessMatchTest, DeliveryAimsTheFieldAtThePitch)
{
    record = HeadlessMatch::BuildSampleRecord();
    ASSERT_NE(record, nullptr);
    HeadlessMatch run;
    ASSERT_TRUE(run.Start(record.Get(), 3));
    for (int32_t i = 0; i < 5; ++i)
    {
        run.RunPitch();
        const BrumeEngine::Vector2 aim = run.get_Match()->get_Situation()->Pitch.Aim;
        const BrumeEngine::Vector3 target = game::FieldManager::get_Instance()->CommandTarget;
        EXPECT_EQ(target.x, aim.x) << i;
        EXPECT_EQ(target.y, aim.y) << i;
        EXPECT_EQ(target.z, 0.0f) << i;
    }
    run.Stop();
}
