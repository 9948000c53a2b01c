#include "game/ui/MarkerTrack.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

BRUME_SCRIPT_CLASS_IMPL(game::MarkerTrack, "Game.dll", "", [](sys::ClassBuilder<game::MarkerTrack>& c) {
    c.Field("pool", &game::MarkerTrack::pool).Field("container", &game::MarkerTrack::container);
})
