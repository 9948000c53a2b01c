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

    PlayEvent Timer;

protected:
    virtual void OnEnter(int32_t) {}
    virtual void OnStep(int32_t) {}
    virtual void OnLeave(int32_t) {}
};
} // namespace game
