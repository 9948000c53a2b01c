#pragma once
// The class-lookup tables of the engine modules: each module keeps one table
// of class and method handles, looked up by name when first used, rebuilt at
// every script manager start and freed at its cleanup. A module describes its
// entries once and keeps a ScriptingClassTableSlot for its table.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"

enum ScriptingLookupForm : uint8_t
{
    kLookupClassSilent,
    kLookupClassLogged,
    kLookupMethodSilent,
    kLookupMethodLogged,
};

struct ScriptingClassEntry
{
    const char* nameSpace;
    const char* className;
    const char* methodName; // null for a class entry
    ScriptingLookupForm form;
};

// The current table of one module. Readers on any thread see either a
// complete table or (only the thread that builds it, through re-entrant
// getter calls) the partly filled one; others wait for a first build. A
// rebuild publishes the new table and keeps the replaced one until cleanup,
// since readers may still hold it.
class ScriptingClassTableSlot
{
public:
    // `entries` (count of them) fill a table of `count` pointer-sized fields.
    ScriptingClassTableSlot(const char* assembly, const ScriptingClassEntry* entries, size_t count)
        : m_Assembly(assembly), m_Entries(entries), m_Count(count)
    {
    }

    // The table, built on first use; `builder`/`cleanup` enter the rebuild
    // lists then.
    void* Get(void (*builder)(), void (*cleanup)());
    // Builds a new table now.
    void Build();
    // Frees every table and forgets the current one.
    void Cleanup();
    void* Current() const { return m_Table.load(std::memory_order_acquire); }

private:
    const char* m_Assembly;
    const ScriptingClassEntry* m_Entries;
    size_t m_Count;
    std::atomic<void*> m_Table{nullptr};
    std::recursive_mutex m_Mutex;
    std::thread::id m_Builder;
    void* m_Partial = nullptr;
    std::vector<void*> m_Retired;
};
