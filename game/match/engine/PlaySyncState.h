#pragma once
// What the match keeps beside the situation for the network step: the other
// side's decisions for the coming pitch (when its flag is set the planners
// use them instead of drawing) in five sub-records.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class PlaySyncState : public sys::Object
{
public:
    struct PositionRecord
    {
        BrumeEngine::Vector3 position;
    };
    struct MotionRecord
    {
        int32_t code = 5;
        BrumeEngine::Vector3 vector;
    };
    struct FlagRecord
    {
        bool flags[4] = {false, false, false, false};
    };
    struct PlainRecord
    {
    };
    struct DictionaryRecord
    {
    };
    // The other side's pitch and batting decisions for the coming pitch.
    struct PitchPart
    {
        bool present = false;
        int32_t slotIndex = 8;
        BrumeEngine::Vector3 position;
        bool hitBatter = false;
    };
    struct BattingPart
    {
        bool present = false;
        bool take = false;
        bool noContact = false;
        bool hit = false;
        BrumeEngine::Vector3 contactPosition;
        float elevation = 0.0f;
        float yaw = 0.0f;
        float exitSpeed = 0.0f;
    };

    bool get_Flag() const { return Flag; }
    void set_Flag(bool value) { Flag = value; }
    void SetFlag() { Flag = true; }
    void ClearFlag() { Flag = false; }
    void Reset()
    {
        Flag = false;
        Position = PositionRecord();
        Motion = MotionRecord();
        Flags = FlagRecord();
    }

    PositionRecord Position;
    MotionRecord Motion;
    FlagRecord Flags;
    PlainRecord Plain;
    DictionaryRecord Dictionaries;
    PitchPart Pitch;
    BattingPart Batting;
    bool Flag = false;
};
} // namespace game
