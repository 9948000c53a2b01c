#pragma once
// The match info of play mode 10 as the match code reads it: its kind and
// its two-sided participant object, whose extra is the match record (kept
// as an object here and typed by the match code).
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchSides : public sys::Object
{
public:
    sys::Object* get_Extra() const { return Extra.Get(); }
    sys::Ref<sys::Object> Extra; // the MatchRecord
};

class MatchInfo : public sys::Object
{
public:
    int32_t get_Kind() const { return Kind; }
    MatchSides* get_Sides() const { return Sides.Get(); }
    int32_t Kind = 0;
    sys::Ref<MatchSides> Sides;
};
} // namespace game
