#include "scripting-api/Core/Time.h"

#include "Runtime/Export/TimeBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace TimeCalls
{
BRUME_TIME_BINDINGS(BRUME_SCRIPT_SLOT)
}

float Time::get_time()
{
    return TimeCalls::get_time();
}
float Time::get_timeSinceLevelLoad()
{
    return TimeCalls::get_timeSinceLevelLoad();
}
float Time::get_deltaTime()
{
    return TimeCalls::get_deltaTime();
}
float Time::get_fixedTime()
{
    return TimeCalls::get_fixedTime();
}
float Time::get_unscaledTime()
{
    return TimeCalls::get_unscaledTime();
}
float Time::get_unscaledDeltaTime()
{
    return TimeCalls::get_unscaledDeltaTime();
}
float Time::get_fixedDeltaTime()
{
    return TimeCalls::get_fixedDeltaTime();
}
float Time::get_smoothDeltaTime()
{
    return TimeCalls::get_smoothDeltaTime();
}
float Time::get_timeScale()
{
    return TimeCalls::get_timeScale();
}
void Time::set_timeScale(float value)
{
    TimeCalls::set_timeScale(value);
}
int32_t Time::get_frameCount()
{
    return TimeCalls::get_frameCount();
}
int32_t Time::get_renderedFrameCount()
{
    return TimeCalls::get_renderedFrameCount();
}
float Time::get_realtimeSinceStartup()
{
    return TimeCalls::get_realtimeSinceStartup();
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_VALUE_TYPE_IMPL(Touch, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<Touch>& c) {
    c.Field("m_FingerId", &Touch::m_FingerId).Field("m_Position", &Touch::m_Position);
    c.Field("m_RawPosition", &Touch::m_RawPosition).Field("m_PositionDelta", &Touch::m_PositionDelta);
    c.Field("m_TimeDelta", &Touch::m_TimeDelta).Field("m_TapCount", &Touch::m_TapCount);
    c.Field("m_Phase", &Touch::m_Phase).Field("m_Type", &Touch::m_Type);
})
