#include "game/core/base/TimerRegistry.h"

#include <utility>

namespace game
{
TimerEntry::~TimerEntry()
{
    delete m_Timed;
}

void TimerEntry::Fire()
{
    if (m_OnExpired != nullptr)
        m_OnExpired->OnEntryExpired(this);
}

TimerEntry* TimerRegistry::AddTimer(int32_t id, int32_t seconds, TimerEntry::Callback callback, bool repeat)
{
    for (const auto& entry : m_Entries)
        if (entry != nullptr && entry->HasId(id))
            return entry.Get();
    sys::Ref<TimerEntry> entry = sys::New<TimerEntry>();
    entry->m_Id = id;
    entry->m_Callback = std::move(callback);
    entry->m_OnExpired = this;
    TimerEntry* raw = entry.Get();
    entry->m_Timed = new TimedCallback(seconds, [raw] { raw->Fire(); }, repeat);
    m_Entries.push_back(entry);
    return raw;
}

void TimerRegistry::Tick()
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        // Held for the whole step: a callback that removes its own entry or
        // clears the registry must not free it while its tick still runs.
        sys::Ref<TimerEntry> entry = m_Entries[i];
        if (entry != nullptr)
            entry->Tick();
    }
}

void TimerRegistry::OnEntryExpired(TimerEntry* entry)
{
    sys::Ref<TimerEntry> held = entry;
    if (entry->m_Callback)
    {
        // A copy: the callback may remove the entry and so its callback.
        TimerEntry::Callback callback = entry->m_Callback;
        callback();
    }
    if (entry->m_Timed == nullptr || entry->m_Timed->IsRepeat())
        return;
    if (entry->m_Timed->IsExpired())
    {
        for (size_t i = 0; i < m_Entries.size(); ++i)
            if (m_Entries[i].Get() == entry)
            {
                m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
    }
}

void TimerRegistry::RemoveTimer(int32_t id)
{
    for (size_t i = 0; i < m_Entries.size();)
    {
        if (m_Entries[i] != nullptr && m_Entries[i]->HasId(id))
            m_Entries.erase(m_Entries.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}
} // namespace game
