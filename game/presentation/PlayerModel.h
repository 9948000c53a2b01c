#pragma once
// The in-match player-model object and the camera object built from it, as
// the match state creates, resets and releases them until the player models
// land. The class keeps the current match in a static slot.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class PlayerModel : public sys::Object
{
public:
    void Reset(int32_t value)
    {
        ResetValue = value;
        ++Resets;
    }
    void Release() { Released = true; }
    static MatchState* get_CurrentMatch() { return s_CurrentMatch; }
    static void set_CurrentMatch(MatchState* match) { s_CurrentMatch = match; }

    int32_t ResetValue = -1;
    int32_t Resets = 0;
    bool Released = false;

private:
    static inline MatchState* s_CurrentMatch = nullptr;
};

class ModelCamera : public sys::Object
{
public:
    explicit ModelCamera(PlayerModel* model) : Model(model) {}
    void Release() { Released = true; }

    PlayerModel* Model; // borrowed: the match owns both
    bool Released = false;
};
} // namespace game
