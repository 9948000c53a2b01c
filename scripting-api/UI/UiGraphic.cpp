#include "scripting-api/UI/UiGraphic.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::UI::UiGraphic, "BrumeEngine.UI.dll", "BrumeEngine.UI",
                        [](sys::ClassBuilder<BrumeEngine::UI::UiGraphic>&) {})
