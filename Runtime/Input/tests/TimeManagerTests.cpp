#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/TypeTree.h"

namespace
{
double g_Now = 100.0;
double TestClock()
{
    return g_Now;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
const char kScaleRefused[] = "Time.timeScale is out of range. The value cannot be less than 0.0";

class TimeManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeManagerClock(&TestClock);
        time = static_cast<TimeManager*>(Object::Produce(&TimeManager::s_TypeRecord, &TimeManager::s_TypeRecord, 0,
                                                         kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override
    {
        Object::DestroyAndFree(time);
        SetTimeManagerClock(nullptr);
    }
    void Frame(double realSeconds)
    {
        g_Now += realSeconds;
        time->Update();
    }
    // Past the skipped frame and the default step that follow a reset.
    void Settle()
    {
        Frame(0.02);
        Frame(0.02);
    }
    int RunFixedPhase()
    {
        int steps = 0;
        while (time->StepFixedTime())
            if (++steps > 1000000)
                break;
        return steps;
    }

    TimeManager* time = nullptr;
};

// One frame after settling: how far frame time moves for a real frame
// length and a time scale.
TEST_F(TimeManagerTest, FrameAdvanceTable)
{
    struct Row
    {
        const char* label;
        float scale;
        double real;
        float delta;
        float inverse;
    };
    static const Row kRows[] = {
        // the real frame, exactly
        {"scale 1", 1.0f, 0.016, 0.016f, 1.0f / 0.016f},
        // a stall advances by the maximum allowed timestep only
        {"stall", 1.0f, 0.5, 1.0f / 3.0f, 3.0f},
        {"stall at scale 2", 2.0f, 0.5, 2.0f / 3.0f, 1.5f},
        // the 32-bit product of the real frame and the scale
        {"scale 2", 2.0f, 0.016, float(0.016) * 2.0f, 1.0f / (float(0.016) * 2.0f)},
        // time stands; the inverse of a zero delta is 1
        {"scale 0", 0.0f, 0.016, 0.0f, 1.0f},
        // a frame below the minimum still moves time
        {"tiny frame", 1.0f, 0.000001, 0.00001f, 1.0f},
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.label);
        time->ResetTime(true);
        time->SetTimeScale(row.scale);
        Settle();
        const double before = time->GetCurTime();
        Frame(row.real);
        EXPECT_NEAR(row.delta, time->GetDeltaTime(), 1e-6f);
        EXPECT_NEAR(before + row.delta, time->GetCurTime(), 1e-6);
        EXPECT_NEAR(row.inverse, time->GetInvDeltaTime(), row.inverse * 1e-4f);
        EXPECT_NEAR(row.real, time->GetUnscaledDeltaTime(), 1e-6);
    }
}

TEST_F(TimeManagerTest, FrameAfterAStallMeasuresFromItsEnd)
{
    time->ResetTime(true);
    Settle();
    Frame(0.5);
    const double afterStall = time->GetCurTime();
    Frame(0.016);
    EXPECT_NEAR(0.016, time->GetCurTime() - afterStall, 1e-9);
}

TEST_F(TimeManagerTest, ResetSequence)
{
    int resets = 0;
    static int* s_Resets;
    s_Resets = &resets;
    auto onReset = [] { ++*s_Resets; };
    GetGlobalCallbacks().timeReset.Register(onReset);
    time->SetTimeScale(0.5f);
    time->ResetTime(true);
    GetGlobalCallbacks().timeReset.Unregister(onReset);
    EXPECT_EQ(1, resets);
    EXPECT_EQ(0.02f, time->GetDeltaTime());
    EXPECT_EQ(50.0f, time->GetInvDeltaTime());

    // The first frame counts but keeps time at 0.
    Frame(0.1);
    EXPECT_EQ(1u, time->GetFrameCount());
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_NEAR(0.1, time->GetRealtimeSinceStartup(), 1e-9);
    // The second advances by the default step, whatever real time passed.
    Frame(0.3);
    EXPECT_NEAR(0.5 * 0.02, time->GetCurTime(), 1e-7);
    EXPECT_EQ(0.0f, time->GetFrameHolder().smoothingWeight);
    // The third smooths from its own delta alone.
    Frame(0.04);
    EXPECT_NEAR(0.02f, time->GetDeltaTime(), 1e-6f);
    EXPECT_EQ(time->GetDeltaTime(), time->GetSmoothDeltaTime());
    EXPECT_EQ(3u, time->GetFrameCount());

    // Stopped: no delta at all.
    time->ResetTime(false);
    EXPECT_EQ(0.0f, time->GetDeltaTime());
    EXPECT_EQ(0.0f, time->GetInvDeltaTime());
}

TEST_F(TimeManagerTest, LevelLoadKeepsTheNextFrameAndStepsTheOneAfter)
{
    time->ResetTime(true);
    Settle();
    Frame(0.1);
    const double loadedAt = time->GetCurTime();
    time->NotifyLevelLoaded();
    EXPECT_NEAR(0.0, time->GetTimeSinceLevelLoad(), 1e-12);
    Frame(0.5);
    EXPECT_EQ(loadedAt, time->GetCurTime());
    Frame(0.5);
    EXPECT_NEAR(loadedAt + 0.02, time->GetCurTime(), 1e-9);
    EXPECT_NEAR(0.02, time->GetTimeSinceLevelLoad(), 1e-9);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithFrameTime)
{
    time->ResetTime(true);
    // The first step after a reset runs at fixed time 0.
    EXPECT_TRUE(time->IsFixedStepDue());
    EXPECT_TRUE(time->StepFixedTime());
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_TRUE(time->IsInFixedTimeStep());
    EXPECT_FALSE(time->StepFixedTime());
    EXPECT_FALSE(time->IsInFixedTimeStep());

    Frame(0.02); // skipped
    Frame(0.02); // default step: frame time 0.02
    Frame(0.03); // frame time 0.05
    ASSERT_NEAR(0.05, time->GetCurTime(), 1e-9);

    std::vector<double> seen;
    while (time->StepFixedTime())
    {
        seen.push_back(time->GetCurTime());
        EXPECT_EQ(0.02f, time->GetDeltaTime());
        EXPECT_EQ(0.02f, time->GetSmoothDeltaTime());
        EXPECT_EQ(50.0f, time->GetInvDeltaTime());
        ASSERT_LT(seen.size(), 10u);
    }
    ASSERT_EQ(2u, seen.size());
    EXPECT_NEAR(0.02, seen[0], 1e-9);
    EXPECT_NEAR(0.04, seen[1], 1e-9);
    // After the phase the queries report the frame again.
    EXPECT_NEAR(0.05, time->GetCurTime(), 1e-9);
    EXPECT_NEAR(0.01, time->GetCurTime() - time->GetFixedTime(), 1e-9);
    const TimeHolder& frame = time->GetFrameHolder();
    const TimeHolder& active = time->GetActiveHolder();
    EXPECT_TRUE(frame.currentTime == active.currentTime && frame.previousTime == active.previousTime &&
                frame.unscaledTime == active.unscaledTime && frame.deltaTime == active.deltaTime &&
                frame.unscaledDeltaTime == active.unscaledDeltaTime && frame.smoothDeltaTime == active.smoothDeltaTime &&
                frame.smoothingWeight == active.smoothingWeight && frame.inverseDeltaTime == active.inverseDeltaTime);

    // Less than a step ahead: nothing runs.
    Frame(0.005);
    EXPECT_FALSE(time->IsFixedStepDue());
    EXPECT_EQ(0, RunFixedPhase());
}

TEST_F(TimeManagerTest, ScaleZeroNeverDuesAFixedStepAfterTheFirst)
{
    time->SetTimeScale(0.0f);
    time->ResetTime(true);
    EXPECT_EQ(1, RunFixedPhase());
    for (int i = 0; i < 5; ++i)
    {
        Frame(0.1);
        EXPECT_EQ(0, RunFixedPhase());
    }
    EXPECT_EQ(0.0, time->GetCurTime());
    EXPECT_NEAR(0.1f, time->GetUnscaledDeltaTime(), 1e-6f);
}

TEST_F(TimeManagerTest, SetTimeScaleRefusesNegativeAndNonFinite)
{
    struct Row
    {
        float value;
        bool accepted;
    };
    static const Row kRows[] = {{2.0f, true}, {0.0f, true}, {1000.0f, true}, {-1.0f, false},
                                {kNaN, false}, {kInf, false}, {-kInf, false}};
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.value);
        time->SetTimeScale(0.5f);
        LogCapture log;
        time->SetTimeScale(row.value);
        if (row.accepted)
        {
            EXPECT_EQ(row.value, time->GetTimeScale());
            EXPECT_EQ(0u, log.Count());
        }
        else
        {
            EXPECT_EQ(0.5f, time->GetTimeScale());
            ASSERT_EQ(1u, log.Count(kScaleRefused));
            EXPECT_EQ(LogMode::kError, log.Records()[0].mode);
        }
    }
}

// Stored settings as the streamed form holds them, read back and repaired.
struct StoredSettings
{
    float fixed, maxAllowed, scale, maxParticle;
};

TEST_F(TimeManagerTest, CheckConsistencyTable)
{
    struct Row
    {
        const char* label;
        StoredSettings stored;
        StoredSettings repaired;
    };
    const float third = 1.0f / 3.0f;
    const Row kRows[] = {
        {"defaults", {0.02f, third, 1, 0.03f}, {0.02f, third, 1, 0.03f}},
        {"fixed step raised", {0, third, 1, 0.03f}, {0.0001f, third, 1, 0.03f}},
        {"fixed step lowered", {50, third, 1, 0.03f}, {10, 10, 1, 10}},
        {"maxima raised to the step", {0.02f, 0.01f, 1, 0.001f}, {0.02f, 0.02f, 1, 0.02f}},
        // non-finite settings go back to their defaults
        {"NaN fixed step", {kNaN, third, 1, 0.03f}, {0.02f, third, 1, 0.03f}},
        {"infinite fixed step", {kInf, third, 1, 0.03f}, {0.02f, third, 1, 0.03f}},
        {"NaN scale", {0.02f, third, kNaN, 0.03f}, {0.02f, third, 1, 0.03f}},
        {"infinite scale", {0.02f, third, kInf, 0.03f}, {0.02f, third, 1, 0.03f}},
        {"NaN maxima", {0.02f, kNaN, 1, -kInf}, {0.02f, third, 1, 0.03f}},
    };
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*time, bytes, 0);
    ASSERT_EQ(sizeof(StoredSettings), bytes.size());
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(row.label);
        std::memcpy(bytes.data(), &row.stored, sizeof(row.stored));
        ReadObjectFromVector(*time, bytes, 0);
        time->CheckConsistency();
        time->AfterLoad(kAfterLoadFromFile);
        EXPECT_EQ(row.repaired.fixed, time->GetFixedDeltaTime());
        EXPECT_EQ(row.repaired.maxAllowed, time->GetMaximumDeltaTime());
        EXPECT_EQ(row.repaired.scale, time->GetTimeScale());
        EXPECT_EQ(row.repaired.maxParticle, time->GetMaximumParticleDeltaTime());
        EXPECT_EQ(1.0f / row.repaired.fixed, time->GetFixedHolder().inverseDeltaTime);

        // The fixed phase always ends.
        time->ResetTime(true);
        Settle();
        Frame(0.1);
        EXPECT_LE(RunFixedPhase(), 1000000);
    }
}

TEST_F(TimeManagerTest, SerializedLayout)
{
    TypeTree tree(kMemTempAlloc);
    GenerateTypeTree(*time, tree, 0);
    std::vector<std::string> fields;
    for (TypeTreeIterator it = tree.Root().FirstChild(); it; it = it.Next())
        fields.push_back(std::string(it.Type()) + " " + it.Name());
    EXPECT_EQ((std::vector<std::string>{"float Fixed Timestep", "float Maximum Allowed Timestep", "float m_TimeScale",
                                        "float Maximum Particle Timestep"}),
              fields);
}
}
