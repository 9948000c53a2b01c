#include "Runtime/Scripting/ScriptingGCHandle.h"

#include <mutex>
#include <vector>

namespace
{
// Handle n is slot n; free slots hold null and are reused lowest first.
std::mutex g_TableMutex;
std::vector<ScriptingObjectPtr> g_Table;
uint32_t g_Live = 0;

uint64_t NewHandle(ScriptingObjectPtr object)
{
    std::lock_guard<std::mutex> lock(g_TableMutex);
    ++g_Live;
    for (size_t i = 0; i < g_Table.size(); ++i)
    {
        if (g_Table[i] == nullptr)
        {
            g_Table[i] = object;
            return i;
        }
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
