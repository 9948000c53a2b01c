#pragma once
// Game time: the frame clock the player loop advances once a frame, the
// fixed-step clock of the fixed-update phase, and the four project settings
// ("Fixed Timestep", "Maximum Allowed Timestep", "m_TimeScale",
// "Maximum Particle Timestep") stored with the project's managers.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"

// One clock: the frame's, the fixed step's, or the copy time queries read.
struct TimeHolder
{
    double currentTime = 0;
    double previousTime = 0;
    double unscaledTime = 0; // real seconds since the last reset
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float smoothDeltaTime = 0;
    float smoothingWeight = 0; // 0 after a reset, rising towards 1
    float inverseDeltaTime = 0;
};

// 1/delta, or 1 for a delta too small to invert meaningfully.
float SafeInverseDeltaTime(float delta);

class TimeManager : public GlobalGameManager
{
public:
    static constexpr float kDefaultFixedTimestep = 0.02f;
    static constexpr float kDefaultMaximumTimestep = 1.0f / 3.0f;
    static constexpr float kDefaultMaximumParticleTimestep = 0.03f;
    static constexpr float kDefaultTimeScale = 1.0f;

    TimeManager(MemLabelId label, ObjectCreationMode mode);

    // Once a frame: advances frame time from the start-up clock, scaled and
    // clamped by the maximum allowed timestep.
    void Update();
    // Loop condition of the fixed-update phase: performs one fixed step and
    // answers true while one is due; when none is, restores the frame's
    // clock for the queries and answers false.
    bool StepFixedTime();
    bool IsFixedStepDue() const;
    void ResetTime(bool playing);
    void NotifyLevelLoaded();
    // The frame after a pause or resume advances by the default step.
    void UseDefaultStepNextFrame() { m_UseDefaultStepNext = true; }
    // Refuses negative and non-finite scales (logged; the old scale stays).
    void SetTimeScale(float scale);
    double GetRealtimeSinceStartup() const;

    // Time queries: the active clock (the fixed step's inside a fixed step).
    double GetCurTime() const { return m_ActiveHolder.currentTime; }
    double GetTimeSinceLevelLoad() const { return m_ActiveHolder.currentTime + m_LevelLoadOffset; }
    float GetDeltaTime() const { return m_ActiveHolder.deltaTime; }
    float GetInvDeltaTime() const { return m_ActiveHolder.inverseDeltaTime; }
    double GetUnscaledTime() const { return m_ActiveHolder.unscaledTime; }
    float GetUnscaledDeltaTime() const { return m_ActiveHolder.unscaledDeltaTime; }
    float GetSmoothDeltaTime() const { return m_ActiveHolder.smoothDeltaTime; }
    double GetFixedTime() const { return m_FixedHolder.currentTime; }
    float GetFixedDeltaTime() const { return m_FixedHolder.deltaTime; }
    float GetTimeScale() const { return m_TimeScale; }
    float GetMaximumDeltaTime() const { return m_MaximumTimestep; }
    float GetMaximumParticleDeltaTime() const { return m_MaximumParticleTimestep; }
    uint32_t GetFrameCount() const { return m_FrameCount; }
    uint32_t GetRenderedFrameCount() const { return m_RenderedFrameCount; }
    bool IsInFixedTimeStep() const { return m_InFixedTimeStep; }

    const TimeHolder& GetFrameHolder() const { return m_FrameHolder; }
    const TimeHolder& GetFixedHolder() const { return m_FixedHolder; }
    const TimeHolder& GetActiveHolder() const { return m_ActiveHolder; }

    void AfterLoad(AfterLoadMode mode) override;
    void CheckConsistency() override;
    void ResetToDefaults() override;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void SetFixedTimestep(float step);

    TimeHolder m_FixedHolder; // deltaTime is "Fixed Timestep"
    TimeHolder m_FrameHolder;
    TimeHolder m_ActiveHolder;
    bool m_SkipNextUpdate = false;
    bool m_UseDefaultStepNext = false;
    bool m_FirstFixedStep = false;
    uint32_t m_FrameCount = 0;
    uint32_t m_RenderedFrameCount = 0;
    double m_ZeroTime = 0;      // clock value at which frame time would be 0
    double m_RealtimeZero = 0;  // clock value at the last reset
    double m_LevelLoadOffset = 0;
    bool m_InFixedTimeStep = false;
    float m_TimeScale = kDefaultTimeScale;
    float m_MaximumTimestep = kDefaultMaximumTimestep;
    float m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
};

// The manager in slot 7 of the manager table (which must hold one).
TimeManager& GetTimeManager();
// Null while no time manager is loaded.
TimeManager* GetTimeManagerPtr();

// The clock the time managers read: the start-up clock unless replaced
// (tests drive time by hand); null restores the start-up clock.
typedef double (*TimeManagerClock)();
void SetTimeManagerClock(TimeManagerClock clock);
