#pragma once
// The list object a match creates empty at its set-up for the screens.
#include <vector>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MatchExtraList : public sys::Object
{
public:
    std::vector<sys::Ref<sys::Object>> Items;
};
} // namespace game
