#include "scripting-api/UI/Canvas.h"

namespace BrumeEngine
{
void Canvas::SendWillRenderCanvases()
{
    sys::Ref<ListenerAction> listener = willRenderCanvases;
    if (listener.Get() != nullptr)
        InvokeListener(listener.Get());
}
} // namespace BrumeEngine

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Canvas, "BrumeEngine.UIModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::Canvas>&) {})
