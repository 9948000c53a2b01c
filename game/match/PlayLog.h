#pragma once
// The match's play-by-play record, held with the match's statistics: one
// entry per logged play of a player (hits, outs, walks, substitutions ...),
// in order. Two logs: the second serves the match modes 4 and 5, the first
// every other.
#include <cstdint>
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchPlayer;

struct PlayLogEntry
{
    int32_t sequence = 0; // one more than the log's last
    int32_t inning = 0;
    bool bottom = false;
    int32_t templateId = 0;
    int32_t code = 0;
    int32_t cardUid = 0;   // the player's card
    int32_t cardGroup = 0; // its template group (the team)
    int32_t kind = 0;      // the log's own constant
    int32_t value = 0;     // runs driven in, unless the code says otherwise
};

class PlayLog : public sys::Object
{
public:
    // Appends to the current match's log; raises without a match or player.
    static void Add(int32_t code, MatchPlayer* player, int32_t value);
    // The player's last entry in the current inning's half of that flag;
    // null when none or without a match.
    static const PlayLogEntry* FindLast(int32_t templateId, bool bottom);

    // The log the match's mode writes.
    std::vector<PlayLogEntry>& Current(int32_t mode) { return mode == 4 || mode == 5 ? Second : First; }

    std::vector<PlayLogEntry> First;
    std::vector<PlayLogEntry> Second;
};
} // namespace game
