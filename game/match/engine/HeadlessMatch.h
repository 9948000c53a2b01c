#pragma once
// Runs a match without presentation, pitch by pitch, as the automatic mode
// will: both teams automatic, a fixed frame time, the computer's pitch
// thrown through the command hub, events 17, 18, 20 and 21 raised in turn
// and the delivery finished by the pitcher's stand-in. A pitch ends at its
// result (event 24) or, after contact, once the ball's flight is played out.
// The world (physics, stadium) and the master data are the caller's.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/GameObject.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
class MatchRecord;
class MatchState;

// What one pitch did, one line of the play-by-play.
struct PitchLine
{
    std::vector<int32_t> events;
    int32_t inning = 0;
    bool bottom = false;
    int32_t balls = 0; // after the pitch
    int32_t strikes = 0;
    int32_t outs = 0;
    int32_t pitchType = 0;
    float pitchX = 0.0f; // the arrival point
    float pitchY = 0.0f;
    bool swung = false;
    bool contact = false;
    bool foul = false;
    bool bunt = false;
    float elevation = 0.0f;
    float yaw = 0.0f;
    float exitSpeed = 0.0f;
    int32_t phase = 0;
    int32_t result = 15;
    // Before the pitch, for the invariants.
    int32_t ballsBefore = 0;
    int32_t strikesBefore = 0;
    int32_t outsBefore = 0;

    std::string ToString() const;
};

class HeadlessMatch
{
public:
    static constexpr float kFrameTime = 1.0f / 60.0f;

    // A kind-1 record of the two sample clubs (1 away, 2 home) with cards
    // made from their templates: nine batters, five pitchers.
    static sys::Ref<MatchRecord> BuildSampleRecord();

    // Begins the match on the record with a sequencer; the engine's
    // generator is seeded. False when the match cannot begin.
    bool Start(MatchRecord* record, uint32_t seed);
    void Stop();
    // One pitch; the next at-bat and half-inning follow on their own.
    PitchLine RunPitch();
    MatchState* get_Match() const { return m_Match; }
    // Frames stepped so far.
    int64_t get_Frames() const { return m_Frames; }

private:
    void Frame();
    bool RunUntilLeft(int32_t code, int32_t maxFrames);
    void EndAtBat();

    MatchState* m_Match = nullptr;
    sys::Ref<MatchRecord> m_Record;
    // The ball's scene object, made when the scene has none.
    sys::Ref<BrumeEngine::GameObject> m_BallObject;
    bool m_NewBatter = true;
    int64_t m_Frames = 0;
    std::vector<int32_t>* m_Events = nullptr;
};
} // namespace game
