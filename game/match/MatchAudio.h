#pragma once
// The match's sounds as the engine asks for them. No clips are played here:
// each request is recorded (kind, id) for the presentation and the tests;
// the voice channel is never busy.
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchAudio : public sys::Object
{
public:
    enum Kind : int32_t
    {
        Effect,
        Crowd,
        Voice,
        StopEffectRequest,
        StopVoicesRequest
    };
    using Request = std::pair<Kind, int32_t>;

    void PlayEffect(int32_t id) { Requests.emplace_back(Effect, id); }
    void StopEffect(int32_t id, float) { Requests.emplace_back(StopEffectRequest, id); }
    void PlayVoice(int32_t id) { Requests.emplace_back(Voice, id); }
    void StopVoices(float) { Requests.emplace_back(StopVoicesRequest, 0); }
    void PlayCrowd(int32_t id) { Requests.emplace_back(Crowd, id); }
    bool IsVoiceBusy() const { return false; }
    // The channels are built with a full match, the voice's announcer steps
    // every frame, and the channels go when the match is released.
    void Init() { ChannelsBuilt = true; }
    void StepVoice() { ++VoiceSteps; }
    void ClearChannels() { ChannelsBuilt = false; }
    void PauseAll() { Paused = true; }
    void ResumeAll() { Paused = false; }
    bool Played(Kind kind, int32_t id) const
    {
        for (const Request& request : Requests)
            if (request.first == kind && request.second == id)
                return true;
        return false;
    }

    std::vector<Request> Requests;
    bool Paused = false;
    bool ChannelsBuilt = false;
    int32_t VoiceSteps = 0;
};

// The in-match HUD: the at-bat panel's results and the runner marks, recorded.
class MatchHud : public sys::Object
{
public:
    void ShowResult(int32_t result) { Results.push_back(result); }
    void MarkRunnerCall(bool isOut, int32_t base) { RunnerMarks.emplace_back(isOut, base); }
    void Pause() { Paused = true; }
    void Resume() { Paused = false; }

    std::vector<int32_t> Results;
    std::vector<std::pair<bool, int32_t>> RunnerMarks;
    bool Paused = false;
};
} // namespace game
