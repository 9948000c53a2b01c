#pragma once
// The canvases' will-render event: the UI framework's layout and drawable
// rebuild listens to it before rendering, and forcing it brings every canvas
// up to date at once. No canvas component exists yet: with no listener the
// forced update finds nothing to do.
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/ListenerActions.h"

namespace BrumeEngine
{
class Canvas : public sys::Object
{
    BRUME_SCRIPT_CLASS(Canvas, sys::Object)
public:
    // Runs the will-render listeners; an exception of one is raised.
    static void SendWillRenderCanvases();
    static void ForceUpdateCanvases() { SendWillRenderCanvases(); }

    // No arguments; null until a listener is added.
    static inline sys::Ref<ListenerAction> willRenderCanvases;
};
} // namespace BrumeEngine
