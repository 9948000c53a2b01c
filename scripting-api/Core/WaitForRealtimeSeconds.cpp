#include "scripting-api/Core/WaitForRealtimeSeconds.h"

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Time.h"

namespace BrumeEngine
{
WaitForRealtimeSeconds::WaitForRealtimeSeconds(float seconds) : m_WaitUntilTime(Time::get_realtimeSinceStartup() + seconds)
{
}

bool WaitForRealtimeSeconds::get_keepWaiting()
{
    return Time::get_realtimeSinceStartup() < m_WaitUntilTime;
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(WaitForRealtimeSeconds, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<WaitForRealtimeSeconds>& c) {
                            c.Flags(sys::kClassSealed)
                                .Field("m_WaitUntilTime", &WaitForRealtimeSeconds::m_WaitUntilTime, sys::kFieldPrivate)
                                .Method("get_keepWaiting", &WaitForRealtimeSeconds::get_keepWaiting, sys::kMethodVirtual)
                                .Method("get_stillWaiting", &WaitForRealtimeSeconds::get_stillWaiting, sys::kMethodVirtual);
                        })
