#include "game/net/PendingRequests.h"

#include <algorithm>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/net/NetClock.h"
#include "game/net/NetworkManager.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/YieldInstructions.h"

namespace game
{
namespace
{
struct Registries
{
    std::vector<uint16_t> ids[5];
    double lastRegistration = NetClock::Now();
};

Registries& State()
{
    static Registries registries;
    return registries;
}

std::vector<uint16_t>* On(int32_t channel)
{
    return channel >= 1 && channel <= 4 ? &State().ids[channel] : nullptr;
}
} // namespace

bool PendingRequests::TryAddOn(int32_t channel, uint16_t id)
{
    std::vector<uint16_t>* ids = On(channel);
    if (ids == nullptr || std::find(ids->begin(), ids->end(), id) != ids->end())
        return false;
    ids->push_back(id);
    MarkTime();
    return true;
}

bool PendingRequests::RemoveOn(int32_t channel, uint16_t id)
{
    std::vector<uint16_t>* ids = On(channel);
    if (ids == nullptr)
        return false;
    auto found = std::find(ids->begin(), ids->end(), id);
    if (found == ids->end())
        return false;
    ids->erase(found);
    return true;
}

bool PendingRequests::ContainsOn(int32_t channel, uint16_t id)
{
    std::vector<uint16_t>* ids = On(channel);
    return ids != nullptr && std::find(ids->begin(), ids->end(), id) != ids->end();
}

void PendingRequests::ClearOn(int32_t channel)
{
    if (std::vector<uint16_t>* ids = On(channel))
        ids->clear();
}

int32_t PendingRequests::CountOn(int32_t channel)
{
    std::vector<uint16_t>* ids = On(channel);
    return ids != nullptr ? static_cast<int32_t>(ids->size()) : 0;
}

void PendingRequests::MarkTime()
{
    State().lastRegistration = NetClock::Now();
}

double PendingRequests::get_LastRegistration()
{
    return State().lastRegistration;
}

bool PendingRequests::IsTimedOut(float seconds)
{
    if (State().ids[1].empty() && State().ids[2].empty())
        return false;
    return NetClock::Now() - State().lastRegistration >= seconds;
}

void PendingRequests::LogPending()
{
    for (int32_t channel = 1; channel <= 3; ++channel)
        for (uint16_t id : State().ids[channel])
        {
            core::string name;
            NetworkManager::GetMessageName(channel, id, &name);
            GameLog::ErrorFormat("[Net] request {0} ({1}) on channel {2} given up",
                                 {sys::Box<int32_t>(id), sys::String::NewUTF8(name.c_str()), sys::Box<int32_t>(channel)});
        }
}

void PendingRequests::ClearAll()
{
    LogPending();
    State().ids[1].clear();
    State().ids[2].clear();
}

PendingRequestWatcher* PendingRequestWatcher::Attach(BrumeEngine::GameObject* holder, PendingTimeoutCallback callback,
                                                     void* context, float timeoutSeconds)
{
    PendingRequestWatcher* watcher = holder->GetComponent<PendingRequestWatcher>();
    if (watcher == nullptr)
        watcher = holder->AddComponent<PendingRequestWatcher>();
    watcher->m_Callback = callback;
    watcher->m_Context = context;
    watcher->m_Timeout = timeoutSeconds;
    return watcher;
}

void PendingRequestWatcher::SetTimeout(float seconds)
{
    if (PendingRequestWatcher* watcher = BrumeEngine::Object::FindObjectOfType<PendingRequestWatcher>())
        watcher->m_Timeout = seconds;
}

void PendingRequestWatcher::SetPaused(bool paused)
{
    m_Paused = paused;
    if (!paused)
        PendingRequests::MarkTime();
}

void PendingRequestWatcher::Check()
{
    if (m_Paused || !PendingRequests::IsTimedOut(m_Timeout))
        return;
    GameLog::Error("[Net] the server has not answered; pending requests cleared");
    PendingRequests::ClearAll();
    if (m_Callback != nullptr)
        m_Callback(m_Context);
}

void PendingRequestWatcher::Start()
{
    StartCoroutine(static_cast<sys::Object*>(Watch().Get()));
}

sys::Routine PendingRequestWatcher::Watch()
{
    for (;;)
    {
        Check();
        co_yield sys::New<BrumeEngine::WaitForSeconds>(1.0f);
    }
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::PendingRequestWatcher, "Game.dll", "", [](sys::ClassBuilder<game::PendingRequestWatcher>& c) {
    c.Method("Start", &game::PendingRequestWatcher::Start).Method("Check", &game::PendingRequestWatcher::Check);
})
