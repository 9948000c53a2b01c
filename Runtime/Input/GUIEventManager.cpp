#include "Runtime/Input/GUIEventManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
LazyStatic<GUIEventManager> s_Manager(kMemManager, "Managers", "GUIEventManager");
// Events arrive in bursts of a frame; room for a block of them at once.
constexpr size_t kEventBlock = 64;
}

InputEvent::InputEvent(const InputEvent& other)
{
    *this = other;
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    char* keep = commandName;
    std::memcpy(static_cast<void*>(this), &other, sizeof(InputEvent));
    commandName = keep;
    SetCommandName(other.commandName);
    return *this;
}

InputEvent::~InputEvent()
{
    SetCommandName(nullptr);
}

void InputEvent::SetCommandName(const char* name)
{
    if (commandName != nullptr)
        BRUME_FREE(kMemInput, commandName);
    commandName = nullptr;
    if (name == nullptr)
        return;
    const size_t length = std::strlen(name);
    commandName = static_cast<char*>(BRUME_MALLOC(kMemInput, length + 1));
    std::memcpy(commandName, name, length + 1);
}

GUIEventManager::GUIEventManager() : m_Events(kMemInput)
{
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (m_Events.size() == m_Events.capacity())
        m_Events.reserve(m_Events.size() + kEventBlock);
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& event)
{
    if (m_Events.empty())
        return false;
    event = m_Events[0];
    m_Events.erase(m_Events.begin());
    return true;
}

InputEvent* GUIEventManager::GetEventAt(int index)
{
    if (index < 0 || size_t(index) >= m_Events.size())
        return nullptr;
    return &m_Events[index];
}

void GUIEventManager::RemoveEventAt(int index)
{
    if (index < 0 || size_t(index) >= m_Events.size())
        return;
    m_Events.erase(m_Events.begin() + index);
}

InputEvent* GUIEventManager::FindLastEventForDisplay(int display)
{
    for (size_t i = m_Events.size(); i-- > 0;)
        if (m_Events[i].displayIndex == display)
            return &m_Events[i];
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    return s_Manager.Get();
}
