#include "Runtime/Input/TimeManager.h"

#include <cmath>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StartupClock.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(TimeManager, &GlobalGameManager::s_TypeRecord, "TimeManager", "", 5, false, nullptr, nullptr,
                             nullptr)

namespace
{
TimeManagerClock g_Clock = &StartupClockSeconds;

// Frames shorter than this still advance time by the scale times this.
constexpr float kMinimumTimestep = 0.00001f;
// The step of the frame after a reset, a level load or a pause change.
constexpr float kDefaultFrameStep = 0.02f;
constexpr float kMinimumFixedTimestep = 0.0001f;
constexpr float kMaximumFixedTimestep = 10.0f;

double Now()
{
    return g_Clock();
}

void RefuseTimeScale()
{
    LogFormatted(LogMode::kError, 0, 436, "Time.timeScale is out of range. The value cannot be less than %.1f", 0.0);
}
}

void SetTimeManagerClock(TimeManagerClock clock)
{
    g_Clock = clock != nullptr ? clock : &StartupClockSeconds;
}

float SafeInverseDeltaTime(float delta)
{
    return delta > kMinimumTimestep ? 1.0f / delta : 1.0f;
}

TimeManager& GetTimeManager()
{
    return *static_cast<TimeManager*>(GameManagerTable::GetByIndex(kTimeManagerSlot));
}

TimeManager* GetTimeManagerPtr()
{
    return static_cast<TimeManager*>(GameManagerTable::GetByIndex(kTimeManagerSlot));
}

TimeManager::TimeManager(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode)
{
    SetFixedTimestep(kDefaultFixedTimestep);
    ResetTime(IsWorldPlaying());
}

void TimeManager::SetFixedTimestep(float step)
{
    m_FixedHolder.deltaTime = step;
    m_FixedHolder.smoothDeltaTime = step;
    m_FixedHolder.inverseDeltaTime = 1.0f / step;
}

void TimeManager::Update()
{
    ++m_FrameCount;
    ++m_RenderedFrameCount;

    const double now = Now();
    const double unscaled = now - m_RealtimeZero;
    m_FrameHolder.unscaledDeltaTime = float(unscaled - m_FrameHolder.unscaledTime);
    m_FrameHolder.unscaledTime = unscaled;

    if (m_SkipNextUpdate)
    {
        m_SkipNextUpdate = false;
        return;
    }

    const double previous = m_FrameHolder.currentTime;
    const bool defaultStep = m_UseDefaultStepNext;
    double next;
    if (defaultStep)
        next = previous + m_TimeScale * kDefaultFrameStep;
    else
    {
        const double elapsed = now - m_ZeroTime;
        const double raw = elapsed - previous;
        if (raw > m_MaximumTimestep)
            next = previous + m_MaximumTimestep * m_TimeScale;
        else if (raw < kMinimumTimestep)
            next = previous + m_TimeScale * kMinimumTimestep;
        else if (std::fabs(m_TimeScale - 1.0f) <= 0.000001f)
            next = elapsed;
        else
            next = previous + float(raw) * m_TimeScale;
    }

    m_FrameHolder.previousTime = previous;
    m_FrameHolder.currentTime = next;
    const float delta = float(next - previous);
    m_FrameHolder.inverseDeltaTime = SafeInverseDeltaTime(delta);

    const float weight = m_FrameHolder.smoothingWeight * 0.8f + 0.2f;
    const float k = 0.2f / weight;
    m_FrameHolder.smoothDeltaTime = delta * k + m_FrameHolder.smoothDeltaTime * (1.0f - k);
    m_FrameHolder.smoothingWeight = weight;
    m_FrameHolder.deltaTime = delta;

    m_ActiveHolder = m_FrameHolder;
    // The next frame measures real time from here: time lost to a clamped
    // stall is dropped.
    m_ZeroTime = now - next;

    if (defaultStep)
    {
        m_UseDefaultStepNext = false;
        m_FrameHolder.smoothingWeight = 0;
    }
}

bool TimeManager::StepFixedTime()
{
    const double next = m_FixedHolder.currentTime + m_FixedHolder.deltaTime;
    if (next > m_FrameHolder.currentTime && !m_FirstFixedStep)
    {
        m_ActiveHolder = m_FrameHolder;
        m_InFixedTimeStep = false;
        return false;
    }

    m_FixedHolder.previousTime = m_FixedHolder.currentTime;
    // The first step after a reset runs at fixed time 0.
    if (!m_FirstFixedStep)
        m_FixedHolder.currentTime = next;

    if (m_TimeScale != 0)
    {
        const double u =
            m_FrameHolder.unscaledTime + (m_FixedHolder.currentTime - m_FrameHolder.currentTime) / m_TimeScale;
        m_FixedHolder.unscaledDeltaTime = float(u - m_FixedHolder.unscaledTime);
        m_FixedHolder.unscaledTime = u;
    }

    m_ActiveHolder = m_FixedHolder;
    m_InFixedTimeStep = true;
    m_FirstFixedStep = false;
    return true;
}

bool TimeManager::IsFixedStepDue() const
{
    return m_FixedHolder.currentTime + m_FixedHolder.deltaTime <= m_FrameHolder.currentTime || m_FirstFixedStep;
}

void TimeManager::ResetTime(bool playing)
{
    m_FrameHolder.currentTime = m_FrameHolder.previousTime = m_FrameHolder.unscaledTime = 0;
    if (playing)
    {
        m_FrameHolder.deltaTime = m_FrameHolder.unscaledDeltaTime = kDefaultFrameStep;
        m_FrameHolder.inverseDeltaTime = 1.0f / kDefaultFrameStep;
    }
    else
    {
        m_FrameHolder.deltaTime = m_FrameHolder.unscaledDeltaTime = 0;
        m_FrameHolder.inverseDeltaTime = 0;
    }
    m_FrameHolder.smoothDeltaTime = 0;
    m_FrameHolder.smoothingWeight = 0;

    m_FixedHolder.currentTime = m_FixedHolder.previousTime = m_FixedHolder.unscaledTime = 0;
    m_FixedHolder.unscaledDeltaTime = m_FixedHolder.deltaTime;
    m_FixedHolder.inverseDeltaTime = 1.0f / m_FixedHolder.deltaTime;

    m_ActiveHolder = m_FrameHolder;
    m_SkipNextUpdate = m_UseDefaultStepNext = m_FirstFixedStep = true;
    m_FrameCount = m_RenderedFrameCount = 0;

    m_ZeroTime = m_RealtimeZero = Now();
    m_LevelLoadOffset = 0;

    GetGlobalCallbacks().timeReset.Invoke();
}

void TimeManager::NotifyLevelLoaded()
{
    m_LevelLoadOffset = -m_FrameHolder.currentTime;
    m_SkipNextUpdate = true;
    m_UseDefaultStepNext = true;
}

void TimeManager::SetTimeScale(float scale)
{
    // A non-finite scale would make frame time non-finite and the fixed
    // phase would never catch up with it.
    if (!(scale >= 0.0f) || !std::isfinite(scale))
    {
        RefuseTimeScale();
        return;
    }
    m_TimeScale = scale;
}

double TimeManager::GetRealtimeSinceStartup() const
{
    return Now() - m_RealtimeZero;
}

void TimeManager::ResetToDefaults()
{
    SetFixedTimestep(kDefaultFixedTimestep);
    m_TimeScale = kDefaultTimeScale;
    m_MaximumTimestep = kDefaultMaximumTimestep;
    m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;
}

void TimeManager::CheckConsistency()
{
    // Non-finite stored settings go back to their defaults: the clamps below
    // do not hold for NaN, and a non-finite scale or step would keep the
    // fixed-update phase looping for ever.
    float fixedStep = m_FixedHolder.deltaTime;
    if (!std::isfinite(fixedStep))
        fixedStep = kDefaultFixedTimestep;
    if (!std::isfinite(m_TimeScale))
        m_TimeScale = kDefaultTimeScale;
    if (!std::isfinite(m_MaximumTimestep))
        m_MaximumTimestep = kDefaultMaximumTimestep;
    if (!std::isfinite(m_MaximumParticleTimestep))
        m_MaximumParticleTimestep = kDefaultMaximumParticleTimestep;

    fixedStep = std::fmin(std::fmax(fixedStep, kMinimumFixedTimestep), kMaximumFixedTimestep);
    m_FixedHolder.deltaTime = fixedStep;
    m_MaximumTimestep = std::fmax(m_MaximumTimestep, fixedStep);
    m_MaximumParticleTimestep = std::fmax(m_MaximumParticleTimestep, fixedStep);
}

void TimeManager::AfterLoad(AfterLoadMode mode)
{
    GlobalGameManager::AfterLoad(mode);
    m_FixedHolder.smoothDeltaTime = m_FixedHolder.deltaTime;
    m_FixedHolder.inverseDeltaTime = 1.0f / m_FixedHolder.deltaTime;
}

template<class TransferFunction>
void TimeManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.Transfer(m_FixedHolder.deltaTime, "Fixed Timestep");
    transfer.Transfer(m_MaximumTimestep, "Maximum Allowed Timestep");
    transfer.Transfer(m_TimeScale, "m_TimeScale");
    transfer.Transfer(m_MaximumParticleTimestep, "Maximum Particle Timestep");
}
IMPLEMENT_OBJECT_SERIALIZE(TimeManager)
