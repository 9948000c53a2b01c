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

    MatchState* Match; // borrowed
    std::vector<std::string> Sent;
};
} // namespace game
