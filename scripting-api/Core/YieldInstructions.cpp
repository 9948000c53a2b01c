#include "scripting-api/Core/YieldInstructions.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(YieldInstruction, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<YieldInstruction>&) {})
BRUME_SCRIPT_CLASS_IMPL(WaitForEndOfFrame, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<WaitForEndOfFrame>& c) { c.Flags(sys::kClassSealed); })
BRUME_SCRIPT_CLASS_IMPL(WaitForFixedUpdate, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<WaitForFixedUpdate>& c) { c.Flags(sys::kClassSealed); })
BRUME_SCRIPT_CLASS_IMPL(WaitForSeconds, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<WaitForSeconds>& c) {
    c.Flags(sys::kClassSealed).Field("m_Seconds", &WaitForSeconds::m_Seconds);
})
