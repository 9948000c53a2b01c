#include "scripting-api/Core/TextAsset.h"

#include "Runtime/Export/TextAssetBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace TextAssetCalls
{
BRUME_TEXT_ASSET_BINDINGS(BRUME_SCRIPT_SLOT)
}

sys::String* TextAsset::get_text()
{
    return TextAssetCalls::get_text(this);
}

sys::Array* TextAsset::get_bytes()
{
    return TextAssetCalls::get_bytes(this);
}
} // namespace BrumeEngine

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::TextAsset, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::TextAsset>&) {})
