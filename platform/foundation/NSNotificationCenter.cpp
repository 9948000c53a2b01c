#include "platform/foundation/NSNotificationCenter.h"

#include <algorithm>

NSNotificationCenter& NSNotificationCenter::DefaultCenter()
{
    static NSNotificationCenter center;
    return center;
}

void NSNotificationCenter::AddObserver(const void* observer, const std::string& name, Handler handler)
{
    m_Entries.push_back(Entry{observer, name, std::move(handler), false});
}

void NSNotificationCenter::RemoveObserver(const void* observer)
{
    // Marked, not erased: a handler may remove observers while a post walks the list.
    for (Entry& entry : m_Entries)
        if (entry.observer == observer)
            entry.removed = true;
}

void NSNotificationCenter::PostNotification(const std::string& name, const void* object, std::any userInfo)
{
    NSNotification notification{name, object, std::move(userInfo)};
    ++m_PostDepth;
    // By index: handlers may register new observers, which wait for the next post.
    const size_t count = m_Entries.size();
    for (size_t i = 0; i < count && i < m_Entries.size(); ++i)
    {
        if (m_Entries[i].removed || m_Entries[i].name != name)
            continue;
        Handler handler = m_Entries[i].handler;
        handler(notification);
    }
    if (--m_PostDepth == 0)
        m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(), [](const Entry& e) { return e.removed; }),
                    m_Entries.end());
}

size_t NSNotificationCenter::ObserverCount(const std::string& name) const
{
    return size_t(std::count_if(m_Entries.begin(), m_Entries.end(),
                                [&](const Entry& e) { return !e.removed && e.name == name; }));
}

void NSNotificationCenter::RemoveAllObservers()
{
    m_Entries.clear();
}
