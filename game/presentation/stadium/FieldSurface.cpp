#include "game/presentation/stadium/FieldSurface.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

BRUME_SCRIPT_CLASS_IMPL(game::FieldSurface, "Game.dll", "", [](sys::ClassBuilder<game::FieldSurface>& c) {
    c.Field("kind", &game::FieldSurface::kind).Field("value", &game::FieldSurface::value);
})
