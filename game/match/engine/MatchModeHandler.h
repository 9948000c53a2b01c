#pragma once
// The base of every mode handler until the match engine's step sequencer
// lands: its own step timer, the time scale set on entering an event, and
// the dispatch of enter, step and leave to per-event handlers (which do
// nothing here).
#include <cstdint>

#include "game/match/MatchModes.h"
#include "game/data/PlayEvent.h"

namespace game
{
class MatchModeHandler : public MatchModeBase
{
public:
    // Sets the time scale (3 with game setting 67, 5 in mode 12, else the
    // handler's own), starts the timer, then the event's enter handler.
    void EnterEvent(int32_t code) override;
    // While the timer runs: adds the frame time, then the step handler.
    void FixedUpdate(int32_t code) override;
    void LeaveEvent(int32_t code) override { OnLeave(code); }
    virtual float GetEventDuration(int32_t code) const;
    // 12 runs every step at time scale 5.
    virtual int32_t GetSpeedMode() const { return GetMode(); }

    // The frame time the steps count: the engine's delta time, or (headless
    // runs, tests) a fixed frame time scaled by the last step's time scale.
    static float FrameDelta();
    static void set_FixedFrameTime(float seconds) { s_FixedFrameTime = seconds; }
    static float get_TimeScale() { return s_TimeScale; }

    PlayEvent Timer;

protected:
    static inline float s_FixedFrameTime = 0.0f;
    static inline float s_TimeScale = 1.0f;

    virtual void OnEnter(int32_t) {}
    virtual void OnStep(int32_t) {}
    virtual void OnLeave(int32_t) {}
};
} // namespace game
