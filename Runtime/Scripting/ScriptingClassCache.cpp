#include "Runtime/Scripting/ScriptingClassCache.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"

void* ScriptingClassTableSlot::Get(void (*builder)(), void (*cleanup)())
{
    if (void* table = m_Table.load(std::memory_order_acquire))
        return table;
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (m_Builder == std::this_thread::get_id())
        return m_Partial; // a lookup of the build itself asks again
    if (void* table = m_Table.load(std::memory_order_acquire))
        return table;
    builder();
    ScriptingRegisterClassesRebuild(builder, cleanup);
    return m_Table.load(std::memory_order_acquire);
}

void ScriptingClassTableSlot::Build()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    void** table = static_cast<void**>(BRUME_MALLOC_ALIGNED(kMemScriptManager, m_Count * sizeof(void*), 16));
    std::memset(table, 0, m_Count * sizeof(void*));
    m_Partial = table;
    const std::thread::id previousBuilder = m_Builder;
    m_Builder = std::this_thread::get_id();
    for (size_t i = 0; i < m_Count; ++i)
    {
        const ScriptingClassEntry& e = m_Entries[i];
        switch (e.form)
        {
        case kLookupClassSilent:
            table[i] = ScriptingFindClass(m_Assembly, e.nameSpace, e.className);
            break;
        case kLookupClassLogged:
            table[i] = ScriptingFindClassOrLogError(m_Assembly, e.nameSpace, e.className);
            break;
        case kLookupMethodSilent:
            table[i] = ScriptingFindMethodByName(m_Assembly, e.nameSpace, e.className, e.methodName);
            break;
        case kLookupMethodLogged:
            table[i] = ScriptingFindMethodByNameOrLogError(m_Assembly, e.nameSpace, e.className, e.methodName);
            break;
        }
    }
    m_Builder = previousBuilder;
    m_Partial = nullptr;
    if (void* replaced = m_Table.exchange(table, std::memory_order_acq_rel))
        m_Retired.push_back(replaced);
}

void ScriptingClassTableSlot::Cleanup()
{
    std::lock_guard<std::recursive_mutex> lock(m_Mutex);
    if (void* table = m_Table.exchange(nullptr, std::memory_order_acq_rel))
        BRUME_FREE(kMemScriptManager, table);
    for (void* table : m_Retired)
        BRUME_FREE(kMemScriptManager, table);
    m_Retired.clear();
}
