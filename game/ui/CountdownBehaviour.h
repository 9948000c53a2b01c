#pragma once
// Counts whole seconds down on a coroutine and calls back on every second
// and at the end (a screen's timed choice). Durations are below an hour:
// the end test reads the minute and second parts of what remains.
#include <cstdint>
#include <functional>

#include "platform/scripting-runtime/Routine.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace BrumeEngine
{
class Coroutine;
}

namespace game
{
class CountdownBehaviour : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(CountdownBehaviour, BrumeEngine::MonoBehaviour)
public:
    using Action = std::function<void()>;
    static constexpr int64_t kTicksPerSecond = 10000000; // a time span's 100 ns ticks

    // Stops a countdown in progress, then counts `seconds` down: onTick
    // with seconds, ..., 0 left, then onEnd once.
    void Begin(int32_t seconds, Action onEnd, Action onTick);
    void Stop();
    void OnDisable() { Stop(); }
    int64_t get_Remaining() const { return m_Remaining; }
    void set_Remaining(int64_t ticks) { m_Remaining = ticks; }

    sys::Routine Count(int32_t seconds, Action onEnd, Action onTick);

private:
    sys::Ref<BrumeEngine::Coroutine> m_Running;
    int64_t m_Remaining = 0;
};
} // namespace game
