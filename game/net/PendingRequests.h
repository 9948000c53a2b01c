#pragma once
// At most one outstanding request per message id and channel: builders add
// their id before sending and are refused while it waits; the parser of the
// response removes it. The silence since the last registration is measured
// on the monotonic real-time clock (NetClock), so clock, time-zone and
// summer-time changes neither time every request out nor none for an hour.
// Main thread only.
#include <cstdint>

#include "platform/scripting-runtime/Routine.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
struct PendingRequests
{
    // Channel 1 (no suffix).
    static bool TryAdd(uint16_t id) { return TryAddOn(1, id); }
    static bool Remove(uint16_t id) { return RemoveOn(1, id); }
    static bool Contains(uint16_t id) { return ContainsOn(1, id); }
    static void Clear() { ClearOn(1); }
    static bool TryAddChannel2(uint16_t id) { return TryAddOn(2, id); }
    static bool RemoveChannel2(uint16_t id) { return RemoveOn(2, id); }
    static bool ContainsChannel2(uint16_t id) { return ContainsOn(2, id); }
    static void ClearChannel2() { ClearOn(2); }
    static bool TryAddChannel3(uint16_t id) { return TryAddOn(3, id); }
    static bool RemoveChannel3(uint16_t id) { return RemoveOn(3, id); }
    static bool ContainsChannel3(uint16_t id) { return ContainsOn(3, id); }
    static void ClearChannel3() { ClearOn(3); }
    static bool TryAddChannel4(uint16_t id) { return TryAddOn(4, id); }
    static bool RemoveChannel4(uint16_t id) { return RemoveOn(4, id); }
    static bool ContainsChannel4(uint16_t id) { return ContainsOn(4, id); }
    static void ClearChannel4() { ClearOn(4); }

    // Channels 1-4; false (no change) when the id already waits; otherwise
    // appends it and marks the time.
    static bool TryAddOn(int32_t channel, uint16_t id);
    static bool RemoveOn(int32_t channel, uint16_t id);
    static bool ContainsOn(int32_t channel, uint16_t id);
    static void ClearOn(int32_t channel);
    static int32_t CountOn(int32_t channel);

    static void MarkTime();
    static double get_LastRegistration();
    // False while channels 1 and 2 wait for nothing; else whether `seconds`
    // have passed since the last registration.
    static bool IsTimedOut(float seconds);
    // One error line per id of channels 1, 2, 3.
    static void LogPending();
    // Logs, then empties channels 1 and 2 (3 and 4 keep theirs).
    static void ClearAll();
};

using PendingTimeoutCallback = void (*)(void* context);

// The component that checks once a second (scaled time) whether the server
// has gone quiet; after the time-out it logs, clears the registries and
// calls back.
class PendingRequestWatcher : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(PendingRequestWatcher, BrumeEngine::MonoBehaviour)
public:
    static PendingRequestWatcher* Attach(BrumeEngine::GameObject* holder, PendingTimeoutCallback callback,
                                         void* context, float timeoutSeconds);
    static void SetTimeout(float seconds);
    void SetPaused(bool paused);
    bool get_Paused() const { return m_Paused; }
    float get_Timeout() const { return m_Timeout; }

    void Check();
    void Start();
    sys::Routine Watch();

private:
    PendingTimeoutCallback m_Callback = nullptr;
    void* m_Context = nullptr;
    float m_Timeout = 30.0f;
    bool m_Paused = false;
};
} // namespace game
