#pragma once
// The process-wide queue of GUI events: the touch simulation queues mouse
// events, the scripting API's event reader pops them and the immediate-mode
// GUI inspects and removes them. Main thread only.
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Input/InputEvent.h"

class GUIEventManager
{
public:
    GUIEventManager();

    void QueueEvent(const InputEvent& event);
    // Copies the oldest event out and removes it; false when empty.
    bool PopEvent(InputEvent& event);
    int GetEventCount() const { return int(m_Events.size()); }
    // Index from the oldest; null out of range.
    InputEvent* GetEventAt(int index);
    // Does nothing out of range.
    void RemoveEventAt(int index);
    // The newest queued event of the display, or null.
    InputEvent* FindLastEventForDisplay(int display);
    void Clear() { m_Events.clear(); }

private:
    dynamic_array<InputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();
