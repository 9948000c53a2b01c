#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <functional>
#include <mutex>
#include <queue>
#include <vector>

namespace
{
// Handle n is slot n; free slots hold null and are reused lowest first. The
// free slots are kept in a min-heap so that taking one does not scan the
// table.
std::mutex g_TableMutex;
std::vector<ScriptingObjectPtr> g_Table;
std::priority_queue<uint64_t, std::vector<uint64_t>, std::greater<uint64_t>> g_FreeSlots;
uint32_t g_Live = 0;

uint64_t NewHandle(ScriptingObjectPtr object)
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    ++g_Live;
    if (!g_FreeSlots.empty())
    {
        const uint64_t slot = g_FreeSlots.top();
        g_FreeSlots.pop();
        g_Table[slot] = object;
        return slot;
    }
    g_Table.push_back(object);
    return g_Table.size() - 1;
}
}

void ScriptingGCHandle::Acquire(ScriptingObjectPtr object, ScriptingGCHandleWeakness weakness)
{
    m_Weakness = weakness;
    if (object == nullptr)
    {
        m_Handle = kNoHandle;
        m_Object = nullptr;
        return;
    }
    m_Handle = NewHandle(object);
    m_Object = weakness == kGCHandleWeak ? nullptr : object;
}

void ScriptingGCHandle::Release()
{
    if (m_Handle != kNoHandle)
    {
        std::lock_guard<std::mutex> lock(g_TableMutex);
        if (m_Handle < g_Table.size() && g_Table[m_Handle] != nullptr)
        {
            g_Table[m_Handle] = nullptr;
            g_FreeSlots.push(m_Handle);
            --g_Live;
        }
    }
    m_Handle = kNoHandle;
    m_Weakness = kGCHandleNone;
    m_Object = nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::GetTarget(uint64_t handle)
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    return handle < g_Table.size() ? g_Table[handle] : nullptr;
}

ScriptingObjectPtr ScriptingGCHandle::Resolve() const
{
    if (m_Weakness == kGCHandleStrong)
        return m_Object;
    return m_Handle == kNoHandle ? nullptr : GetTarget(m_Handle);
}

uint32_t ScriptingGCHandleLiveCount()
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    return g_Live;
}
