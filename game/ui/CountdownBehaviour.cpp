#include "game/ui/CountdownBehaviour.h"

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/AsyncOperation.h"
#include "scripting-api/Core/YieldInstructions.h"

namespace game
{
void CountdownBehaviour::Begin(int32_t seconds, Action onEnd, Action onTick)
{
    Stop();
    sys::Routine routine = Count(seconds, static_cast<Action&&>(onEnd), static_cast<Action&&>(onTick));
    m_Running = StartCoroutine(static_cast<sys::Object*>(routine.Get()));
}

void CountdownBehaviour::Stop()
{
    if (m_Running != nullptr)
    {
        StopCoroutine(m_Running.Get());
        m_Running = nullptr;
    }
    m_Remaining = 0;
}

sys::Routine CountdownBehaviour::Count(int32_t seconds, Action onEnd, Action onTick)
{
    m_Remaining = (int64_t(seconds) + 1) * kTicksPerSecond;
    for (;;)
    {
        m_Remaining -= kTicksPerSecond;
        if (onTick)
            onTick();
        const int64_t minutes = m_Remaining / (60 * kTicksPerSecond) % 60;
        const int64_t secondsLeft = m_Remaining / kTicksPerSecond % 60;
        if (minutes <= 0 && secondsLeft <= 0)
        {
            if (onEnd)
                onEnd();
            // The routine ends itself: forget it rather than stop it from
            // inside.
            m_Running = nullptr;
            m_Remaining = 0;
            co_yield nullptr;
            co_return;
        }
        co_yield sys::New<BrumeEngine::WaitForSeconds>(1.0f);
    }
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::CountdownBehaviour, "Game.dll", "", [](sys::ClassBuilder<game::CountdownBehaviour>& c) {
    c.Method("OnDisable", &game::CountdownBehaviour::OnDisable);
})
