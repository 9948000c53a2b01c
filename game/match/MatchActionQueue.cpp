#include "game/match/MatchActionQueue.h"

#include <algorithm>
#include <ctime>

#include "game/core/base/GameLog.h"
#include "game/match/MatchState.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace game
{
namespace
{
sys::Object* Text(const std::string& text)
{
    return sys::String::NewUTF8(text.c_str());
}
} // namespace

void MatchActionQueue::Add(CodedAction* action)
{
    if (action != nullptr)
        Actions->Add(sys::Ref<CodedAction>(action));
}

void MatchActionQueue::Post(int32_t code, CodedAction::Callback callback)
{
    if (MatchActionQueue* queue = MatchState::get_CurrentActionQueue())
        queue->Add(sys::New<CodedAction>(code, static_cast<CodedAction::Callback&&>(callback)).Get());
}

float MatchActionQueue::GetProgress() const
{
    const float progress = static_cast<float>(DoneCount + 1) / static_cast<float>(get_Count() + 1);
    return std::clamp(progress, 0.0f, 1.0f);
}

std::string MatchActionQueue::TimeStamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

void MatchActionQueue::LogStart() const
{
    GameLog::InfoFormat("[{0}] match actions: {1} to run", {Text(TimeStamp()), sys::Box<int32_t>(get_Count())});
}

void MatchActionQueue::LogStep(const CodedAction& action, bool result) const
{
    GameLog::InfoFormat("[{0}] match action {1} (code {2}): {3}",
                        {Text(TimeStamp()), sys::Box<int32_t>(DoneCount), sys::Box<int32_t>(action.Code),
                         Text(result ? "done" : "failed")});
}

void MatchActionQueue::LogEnd() const
{
    GameLog::InfoFormat("[{0}] match actions: {1} run", {Text(TimeStamp()), sys::Box<int32_t>(get_Count())});
}

bool MatchActionQueue::RunAll()
{
    LogStart();
    IsDone = false;
    DoneCount = 0;
    for (int32_t i = 0; i < get_Count(); ++i)
    {
        CodedAction* action = (*Actions)[i].Get();
        if (action == nullptr)
            RaiseNullReference();
        const bool result = action->Invoke();
        ++DoneCount;
        LogStep(*action, result);
    }
    LogEnd();
    IsDone = true;
    return true;
}

bool CoroutineActionQueue::Start()
{
    if (Host == nullptr)
        RaiseNullReference();
    sys::Routine pass = Pass();
    Host->StartCoroutine(static_cast<sys::Object*>(pass.Get()));
    return true;
}

sys::Routine CoroutineActionQueue::Pass()
{
    LogStart();
    IsDone = false;
    DoneCount = 0;
    co_yield nullptr;
    for (int32_t index = 0; index < get_Count();)
    {
        CodedAction* action = (*Actions)[index].Get();
        if (action == nullptr)
            RaiseNullReference();
        if (!action->Invoke())
        {
            co_yield nullptr; // the same action again next frame
            continue;
        }
        ++DoneCount;
        LogStep(*action, true);
        co_yield nullptr;
        ++index;
    }
    LogEnd();
    co_yield nullptr;
    IsDone = true;
}
} // namespace game
