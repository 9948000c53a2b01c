#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/core/base/GameSettings.h"
#include "game/data/BallTables.h"
#include "game/match/FieldDistanceConfig.h"
#include "game/match/ball/Ball.h"
#include "game/match/ball/BallPathCurve.h"
#include "game/match/ball/tests/BallFixture.h"
#include "game/match/engine/MatchCommands.h"
#include "game/match/engine/PitchSelector.h"
#include "game/match/engine/PlaySyncState.h"
#include "game/match/engine/SwingController.h"
#include "game/match/engine/tests/PlannerFixture.h"
#include "game/match/fielding/FieldPlayInfo.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Transform.h"

namespace
{
using BrumeEngine::Rect;
using BrumeEngine::Vector2;
using BrumeEngine::Vector3;
using game::Ball;
using game::MatchSituation;
using game::PitchSelector;
using game::SwingController;
using SGameObject = BrumeEngine::GameObject;

// Pitch 301's rows: 18 m from release to the plate in a straight line in
// the second file, breaking 0.2 across and 0.1 down in the first.
game::TrajectoryRow Row(bool breaking)
{
    game::TrajectoryRow row;
    row.id = 301;
    row.count = 4;
    for (int32_t k = 0; k < 4; ++k)
    {
        const float t = static_cast<float>(k) / 3.0f;
        const Vector3 point = breaking ? Vector3(0.2f * t, -0.1f * t, 18.0f * t) : Vector3(0, 0, 18.0f * t);
        row.pointsA.push_back(point);
        row.pointsB.push_back(point);
    }
    row.crossingAtOne = row.crossingAtZero = 1.0f;
    row.speedAtLowRating = 120.0f;
    row.speedAtHighRating = 150.0f;
    row.unitDivisor = 0.001f;
    return row;
}

class PitchDeliveryTest : public gametest::PlannerTest
{
protected:
    void SetUp() override
    {
        gametest::PlannerTest::SetUp();
        gametest::SetBallTables();
        game::BallTrajectoryTable* table = game::BallTrajectoryTable::get_Instance();
        for (bool second : {false, true})
        {
            const core::string bytes = game::EncodeTrajectoryFile(0, {Row(!second)});
            ASSERT_TRUE(table->LoadBytes(second, "rows", bytes.data(), bytes.size()));
        }
        selector = sys::New<PitchSelector>(match);
        swing = sys::New<SwingController>(match);
        root = SGameObject::Create(sys::String::NewUTF8("BallHolder"));
        sys::Ref<SGameObject> object = SGameObject::Create(sys::String::NewUTF8(Ball::kObjectName));
        object->get_transform()->SetParent(root->get_transform(), false);
        for (const char* name : {Ball::kTrailName, Ball::kEffectName, Ball::kShadowName})
        {
            sys::Ref<SGameObject> child = SGameObject::Create(sys::String::NewUTF8(name));
            child->get_transform()->SetParent(object->get_transform(), false);
        }
        ball.Setup();
        ball.SetReleaseDistance(18.0f);
    }
    void TearDown() override
    {
        BrumeEngine::Object::DestroyImmediate(root.Get());
        game::BallTrajectoryTable::get_Instance()->Clear();
        game::GameSettings::SetInt(62, 0);
        gametest::PlannerTest::TearDown();
    }
    // Pitches the straight row at (x, y) with a 1 s flight.
    void PitchAt(float x, float y)
    {
        ball.StartPitch(*game::BallTrajectoryTable::Find(301, true), 1.0f, Vector3(0.0f, 1.8f, 18.0f),
                        Vector3(x, y, 0.0f));
        Situation().Pitch.FlightTime = 1.0f;
    }

    sys::Ref<PitchSelector> selector;
    sys::Ref<SwingController> swing;
    sys::Ref<SGameObject> root;
    gametest::StadiumScope stadium;
    Ball ball;
};
} // namespace

// How the delivery changes the plan under each pitch-control setting; the
// plan itself stays as it was.
TEST_F(PitchDeliveryTest, ThrowByControlSetting)
{
    const struct
    {
        int32_t setting, plannedIntent;
        gametest::Entries grid; // intent weights
        int32_t intent, grade;
        Vector2 target;
        int32_t type;
    } cases[] = {
        // Undecided, drawn 4, no mistake: low.
        {0, 5, {{6, 100}, {7, 100}}, 4, 2, {0.2f, 0.1f}, 302},
        // Undecided, drawn 0: centre, the first pitch, intent 4.
        {0, 5, {}, 4, 0, {0.0f, 0.9f}, 301},
        // Already decided intent 0 still goes through the grade.
        {0, 0, {{6, 100}, {7, 100}}, 4, 0, {0.0f, 0.9f}, 301},
        // Setting 1 never moves the target, even with the centre grade.
        {1, 5, {{6, 100}, {7, 100}}, 4, 0, {0.2f, 1.0f}, 302},
        {1, 2, {}, 2, 3, {0.2f, 1.0f}, 302},
        // Any other setting takes the plan as it is.
        {2, 5, {{6, 100}, {7, 100}}, 5, 3, {0.2f, 1.0f}, 302},
    };
    pitch = {{17, 1.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "setting " << c.setting << " intent " << c.plannedIntent);
        for (int32_t key = 0; key < 8; ++key)
            SetGrid({{key, 0.0f}});
        SetGrid(c.grid);
        // The centre share only counts when rolled to the total.
        pitch[17] = c.setting == 1 ? 1.0f : 0.0f;
        LoadAll();
        game::GameSettings::SetInt(62, c.setting);
        selector->SetPlan(302, c.plannedIntent, Vector2(0.2f, 1.0f));
        GetGlobalRandom().SetSeed(4);
        selector->ThrowPitch();
        const game::PitchRecord& record = Situation().Pitch;
        EXPECT_EQ(record.Intent, c.intent);
        EXPECT_EQ(record.CommandGrade, c.grade);
        EXPECT_FLOAT_EQ(record.Target.x, c.target.x);
        EXPECT_FLOAT_EQ(record.Target.y, c.target.y);
        EXPECT_EQ(record.PitchType, c.type);
        EXPECT_EQ(selector->get_PlannedIntent(), c.plannedIntent);
        EXPECT_FLOAT_EQ(selector->get_PlannedLocation().y, 1.0f);
    }
}

// The record of a thrown pitch: the aim corrected by the first file's break
// against the second's, the flight time of the row at the speed draw.
TEST_F(PitchDeliveryTest, ThrownRecordAndIntentionalBall)
{
    pitch = {{26, 0.1f}, {62, 1.0f}};
    LoadAll();
    game::GameSettings::SetInt(62, 2);
    selector->SetPlan(301, 1, Vector2(0.1f, 0.8f));
    selector->ThrowPitch();
    game::PitchRecord record = Situation().Pitch;
    EXPECT_FLOAT_EQ(record.Aim.x, 0.1f + 0.2f); // row A straight, row B breaking
    EXPECT_FLOAT_EQ(record.Aim.y, 0.8f + 0.1f);
    EXPECT_GE(record.SpeedDraw, 0.0f);
    EXPECT_LE(record.SpeedDraw, 1.0f);
    const float top = 126.0f; // rating 20 of 0-100 between 120 and 150
    const float speed = top - top * 0.1f * (1.0f - record.SpeedDraw);
    EXPECT_NEAR(record.FlightTime, 18.44f * 3.6f / speed, 1e-4f);
    EXPECT_FLOAT_EQ(game::FieldManager::get_Instance()->get_PlayInfo()->PitchFlightTime, record.FlightTime);

    selector->SetPlan(301, 4, Vector2(0.5f, 0.3f));
    selector->ThrowIntentionalBall();
    record = Situation().Pitch;
    EXPECT_EQ(record.Intent, 1);
    EXPECT_EQ(record.CommandGrade, 3);
    EXPECT_EQ(record.SpeedDraw, 1.0f);
    EXPECT_FLOAT_EQ(record.Aim.x, 0.5f);
    EXPECT_NEAR(record.FlightTime, 18.44f * 3.6f / top, 1e-4f);
}

TEST_F(PitchDeliveryTest, HitBatterFlagByPlaceAndGrade)
{
    const struct
    {
        float x;
        bool handSide;
        int32_t grade;
        bool hit;
    } cases[] = {{-0.7f, false, 3, true}, {0.7f, false, 3, false}, {0.7f, true, 3, true},
                 {-1.2f, false, 3, false}, {0.0f, false, 1, true},  {0.0f, false, 3, false}};
    for (const auto& c : cases)
    {
        Batter()->HandFlag = c.handSide;
        Situation().Pitch.CommandGrade = c.grade;
        PitchAt(c.x, 0.8f);
        ASSERT_NEAR(ball.get_PitchPoint().x, c.x, 0.01f);
        selector->UpdateHitBatterFlag(ball);
        EXPECT_EQ(MatchSituation::get_HitByPitch(), c.hit) << c.x << " " << c.handSide << " " << c.grade;
    }
}

// A low-graded pitch bounces away unless the count or a two-strike swing
// stops it; its three draws come from their ranges.
TEST_F(PitchDeliveryTest, LowPitchBounce)
{
    pitch = {{49, 2.0f}, {50, 1.0f}, {51, 3.0f}, {52, 4.0f}, {53, 6.0f}, {54, 5.0f}};
    LoadAll();
    PitchAt(0.1f, 0.2f);
    const struct
    {
        int32_t balls, strikes, grade;
        bool swung, bounces;
    } cases[] = {{0, 0, 2, false, true}, {2, 2, 2, false, true}, {3, 0, 2, false, false},
                 {0, 2, 2, true, false}, {0, 1, 2, true, true},  {0, 0, 3, false, false}};
    for (const auto& c : cases)
    {
        Situation().Balls = c.balls;
        Situation().Strikes = c.strikes;
        Situation().set_Swung(c.swung);
        Situation().Pitch.CommandGrade = c.grade;
        selector->UpdateLowPitchBounce(ball);
        const game::LowPitchBounceRecord& record = Situation().PhaseRecord;
        EXPECT_EQ(record.Present, c.bounces ? 1 : 0) << c.balls << "-" << c.strikes;
        if (!c.bounces)
            continue;
        EXPECT_GE(record.Values[0], 1.0f);
        EXPECT_LE(record.Values[0], 2.0f);
        EXPECT_GE(record.Values[1], 3.0f);
        EXPECT_LE(record.Values[2], 6.0f);
        EXPECT_FLOAT_EQ(record.Location.x, ball.get_PitchPoint().x);
        EXPECT_EQ(record.Location.z, 0.0f);
    }
}

// The rolled swing meets a pitch inside the zone rectangle with its left and
// bottom edges but not its right and top ones.
TEST_F(PitchDeliveryTest, RolledSwingOnTheZoneEdges)
{
    ht = {{6, 100.0f}, {12, 100.0f}};
    LoadAll();
    PitchAt(0.1f, 0.8f);
    const Vector3 p = ball.get_PitchPath()->EvaluateWorld(1.0f);
    // Zones with p exactly on the named edge (an edge's size equal to the
    // coordinate keeps the sums exact), or well inside.
    const float ax = std::fabs(p.x), ay = std::fabs(p.y);
    auto zoneWith = [&](bool right, bool top, bool left, bool bottom) {
        const float x = right ? p.x - ax : left ? p.x : p.x - 0.5f;
        const float y = top ? p.y - ay : bottom ? p.y : p.y - 0.5f;
        const Rect zone(x, y, right ? ax : 1.0f, top ? ay : 1.0f);
        if (right)
            EXPECT_EQ(zone.get_maxX(), p.x);
        if (top)
            EXPECT_EQ(zone.get_maxY(), p.y);
        return zone;
    };
    const struct
    {
        bool right, top, left, bottom, hit;
    } cases[] = {{true, false, false, false, false}, {false, true, false, false, false},
                 {false, false, true, false, true},  {false, false, false, true, true},
                 {false, false, false, false, true}};
    for (const auto& c : cases)
    {
        game::FieldManager::get_Instance()->get_PlayInfo()->ZoneRect = zoneWith(c.right, c.top, c.left, c.bottom);
        PitchAt(0.1f, 0.8f);
        Situation().BattedBall = game::BattedBallRecord();
        const bool flew = swing->ResolveRolledContact(ball, 1.0f);
        EXPECT_EQ(Situation().BattedBall.Hit, c.hit) << c.right << c.top << c.left << c.bottom;
        EXPECT_EQ(flew, c.hit);
        EXPECT_TRUE(Situation().get_Swung());
        EXPECT_EQ(Situation().get_TimingGrade(), 2);
    }
}

// The computer's pending swing fires on the frame the ball arrives even
// when the pitch never passed the trigger depth; then the aim swing runs
// only during the swing event.
TEST_F(PitchDeliveryTest, PendingSwingFiresOnArrival)
{
    match->Commands = sys::New<game::MatchCommands>(match);
    PitchAt(0.0f, 0.9f);
    swing->RequestRolledSwing(-5.0f); // a depth the pitch never reaches
    ball.SetPitchProgress(0.5f, 1.0f);
    swing->UpdatePendingSwing(ball);
    EXPECT_TRUE(swing->RolledSwingPending);
    ball.SetPitchProgress(1.0f, 1.0f);
    swing->UpdatePendingSwing(ball);
    EXPECT_FALSE(swing->RolledSwingPending);
}

// The user's bunt is due once the ball, looked at the time offset ahead, is
// within 0.1 of the plate, or once the pitch has arrived.
TEST_F(PitchDeliveryTest, UserBuntIsDueAtThePlate)
{
    PitchAt(0.0f, 0.9f);
    ball.SetPitchProgress(0.5f, 1.0f);
    EXPECT_FALSE(swing->IsBuntDue(ball, 0.5f, 1.0f));
    EXPECT_TRUE(swing->IsBuntDue(ball, 1.0f, 1.0f));
    game::FieldDistanceConfig::set_TimeOffset(0.5f); // half the flight ahead
    EXPECT_TRUE(swing->IsBuntDue(ball, 0.5f, 1.0f));
    game::FieldDistanceConfig::set_TimeOffset(0.0f);
    ball.SetPitchProgress(1.0f, 1.0f);
    EXPECT_TRUE(swing->IsBuntDue(ball, 0.0f, 1.0f));
}

// An aim swing met dead on at the plate, with every factor neutral: a solid
// 150 km/h launch at the base elevation straight away, flown as a fair ball
// with its distance; a swing far from the pitch misses and leaves the last
// batted ball as it was.
TEST_F(PitchDeliveryTest, AimSwingLaunchesTheBall)
{
    palette.insert({{10, 1.0f}, {11, -1.0f}});
    ht = {{1, 0.1f}, {2, 0.1f}, {3, 0.3f}, {4, 0.3f}, {30, 1.0f}, {31, 1.0f}, {32, 150.0f}, {41, 20.0f}};
    bc = {{54, 1.0f}, {55, 1.0f}};
    LoadAll();
    PitchAt(0.0f, 0.8f);
    const Vector3 p = ball.get_PitchPath()->EvaluateWorld(1.0f);
    swing->Aim = Vector2(p.x, p.y);
    ASSERT_NEAR(p.z, 0.0f, 0.2f); // at the plate: the middle of the window
    // The zone around the pitch: no distance penalty.
    game::FieldPlayInfo* info = game::FieldManager::get_Instance()->get_PlayInfo();
    info->ZoneRect = Rect(p.x - 0.3f, p.y - 0.45f, 0.6f, 0.9f);
    info->ZoneCentre = Vector3(p.x, p.y, 0.0f);
    ASSERT_TRUE(swing->ResolveAimContact(ball, 1.0f));
    const game::BattedBallRecord hit = Situation().BattedBall;
    EXPECT_TRUE(hit.Hit);
    EXPECT_TRUE(hit.Curve);
    EXPECT_FLOAT_EQ(hit.Elevation, 20.0f);
    EXPECT_FLOAT_EQ(hit.Yaw, 0.0f);
    EXPECT_FLOAT_EQ(hit.ExitSpeed, 150.0f);
    EXPECT_EQ(Situation().get_TimingGrade(), 2);
    EXPECT_FALSE(MatchSituation::get_IsFoul());
    EXPECT_GT(MatchSituation::get_BattedBallDistance(), 10.0f);
    const int32_t phase = MatchSituation::get_PlayPhase();
    EXPECT_TRUE(phase == 10 || phase == 11 || phase == 12) << phase;

    PitchAt(0.0f, 0.8f);
    swing->Aim = Vector2(p.x + 1.0f, p.y);
    EXPECT_FALSE(swing->ResolveAimContact(ball, 1.0f));
    EXPECT_FLOAT_EQ(Situation().BattedBall.ExitSpeed, 150.0f);
    EXPECT_TRUE(Situation().get_Swung());
}

// Online, the other side's decisions replace the local draws while the sync
// flag is up: its pitch (slot, place, intent 1, grade 3), its hit-batter
// byte, its take, and its contact values.
TEST_F(PitchDeliveryTest, OtherSideDecidesOnline)
{
    sys::Ref<game::PlaySyncState> sync = sys::New<game::PlaySyncState>();
    match->SyncState = sync;
    sync->SetFlag();
    sync->Pitch.present = true;
    sync->Pitch.position = Vector3(0.1f, 0.7f, 0.0f);
    game::GameSettings::SetInt(62, 0);
    for (const auto& [slot, type] : {std::pair<int32_t, int32_t>{1, 302}, {8, 301}})
    {
        sync->Pitch.slotIndex = slot;
        selector->SetPlan(301, 5, Vector2(0.0f, 0.9f));
        selector->ThrowPitch();
        const game::PitchRecord& record = Situation().Pitch;
        EXPECT_EQ(record.PitchType, type);
        EXPECT_FLOAT_EQ(record.Target.x, 0.1f);
        EXPECT_FLOAT_EQ(record.Target.y, 0.7f);
        EXPECT_EQ(record.Intent, 1);
        EXPECT_EQ(record.CommandGrade, 3);
    }
    sync->Pitch.hitBatter = true;
    PitchAt(0.0f, 0.8f);
    selector->UpdateHitBatterFlag(ball);
    EXPECT_TRUE(MatchSituation::get_HitByPitch());

    sync->Batting.present = true;
    for (bool take : {true, false})
    {
        sync->Batting.take = take;
        EXPECT_EQ(swing->DecideCpuSwing(2, 0, 0, false, 5.0f, 5.0f), !take);
    }
    const Vector3 p(0.0f, 0.9f, 0.5f);
    sync->Batting.noContact = true;
    EXPECT_EQ(swing->JudgeContact(0.0f, p, Vector2(0.0f, 0.9f)), game::ContactResult::Miss);
    sync->Batting.noContact = false;
    sync->Batting.hit = true;
    EXPECT_EQ(swing->JudgeContact(5.0f, p, Vector2(3.0f, 3.0f)), game::ContactResult::Normal);

    sync->Batting.contactPosition = Vector3(0.1f, 0.8f, 0.3f);
    sync->Batting.elevation = 25.0f;
    sync->Batting.yaw = -12.0f;
    sync->Batting.exitSpeed = 140.0f;
    game::BattedBallRecord record;
    ASSERT_TRUE(swing->TakeNetworkContact(record, true));
    EXPECT_TRUE(record.Hit);
    EXPECT_FALSE(record.Curve);
    EXPECT_FLOAT_EQ(record.Yaw, -12.0f);
    EXPECT_FLOAT_EQ(record.ExitSpeed, 140.0f);
    ASSERT_TRUE(swing->TakeNetworkContact(record, false));
    EXPECT_TRUE(record.Curve);

    // The flag down: local draws again.
    sync->ClearFlag();
    EXPECT_FALSE(swing->TakeNetworkContact(record, false));
    SetGrid({{15, 0.0f}});
    EXPECT_FALSE(swing->DecideCpuSwing(2, 0, 0, false, 5.0f, 5.0f));
}
