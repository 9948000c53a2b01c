#pragma once
// What the match state needs of the in-match message controller until it
// is built: sending a step code (stored in the situation first), the pitch
// and swing messages and the prompt answer. What is sent is kept in order.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchState;

class MatchNetController : public sys::Object
{
public:
    explicit MatchNetController(MatchState* match) : Match(match) {}

    void SendStep(int32_t step);
    void SendPitchAndSwing() { Sent.push_back("pitch"), Sent.push_back("swing"); }
    void SendPrompt(bool a, int32_t b, bool c)
    {
        Sent.push_back("10069 " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c));
    }

    // The player's commands and the field's calls; forwarded only in online
    // matches (recorded here).
    void SendRunnerHome(int32_t position) { Sent.push_back("10051 " + std::to_string(position)); }
    void SendRunnerCall(int32_t position, bool out) { Sent.push_back("runner " + std::to_string(position) + " " + std::to_string(out)); }
    void SendBaseCall(int32_t position, bool out) { Sent.push_back("base " + std::to_string(position) + " " + std::to_string(out)); }
    void SendFormation(int32_t id) { Sent.push_back("10067 " + std::to_string(id)); }
    void SendBunt() { Sent.push_back("10043"); }
    void SendSwing() { Sent.push_back("10045"); }
    void SendIntentionalWalk() { Sent.push_back("10035"); }
    void SendSubstitution(int32_t side, int32_t changes) { Sent.push_back("10071 " + std::to_string(side) + " " + std::to_string(changes)); }

    MatchState* Match; // borrowed
    std::vector<std::string> Sent;
};
} // namespace game
