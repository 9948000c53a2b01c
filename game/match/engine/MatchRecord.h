#pragma once
// The record of one match as the match state reads it until the match
// engine's record lands: kind and sub-kind, the info block, the two team
// entries, the setup options and the mode value that follows from the kind.
#include <cstdint>

#include "game/core/base/GameLog.h"
#include "game/match/MatchRecordInfo.h"
#include "game/match/TeamEntry.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
// The setup options of a record (its second flag runs the match driver).
class MatchSetupOptions : public sys::Object
{
public:
    bool Flags[2] = {false, false};
};

class MatchRecord : public sys::Object
{
public:
    MatchRecord() : Teams(sys::New<TeamEntryList>()) {}

    // Kinds 1-3 and 9 play in mode 1, kind 4 in mode 4; any other kind has
    // no mode (15) unless a caller sets one.
    void SetKind(int32_t kind, int32_t subKind)
    {
        MatchKind = kind;
        SubKind = subKind;
        if (kind == 1 || kind == 2 || kind == 3 || kind == 9)
            ModeValue = 1;
        else if (kind == 4)
            ModeValue = 4;
        else
        {
            ModeValue = 15;
            GameLog::ErrorFormat("Match kind {0} has no play mode.", {sys::Box<int32_t>(kind)});
        }
    }
    int32_t get_MatchKind() const { return MatchKind; }
    int32_t get_SubKind() const { return SubKind; }
    MatchRecordInfo& get_Info() { return Info; }
    TeamEntryList* get_Teams() const { return Teams.Get(); }
    MatchSetupOptions* get_Options() const { return Options.Get(); }

    int32_t MatchKind = 0;
    int32_t SubKind = 0;
    int32_t ModeValue = 15;
    MatchRecordInfo Info;
    sys::Ref<TeamEntryList> Teams;
    sys::Ref<MatchSetupOptions> Options;
};
} // namespace game
