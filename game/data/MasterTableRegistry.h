#pragma once
// Every master-data table manager registers here so that the game loads and
// clears them as one set, in registration order.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/List.h"
#include "game/core/generic/Singleton.h"

namespace game
{
class IMasterTable
{
public:
    virtual ~IMasterTable() = default;
    // The table's name and, once loaded, its row count (for the log).
    virtual core::string GetSummary() const = 0;
    // False when a table file cannot be opened or a row is refused.
    virtual bool Load() = 0;
    // Drops every row.
    virtual void Clear() = 0;
};

class MasterTableRegistry : public Singleton<MasterTableRegistry>
{
public:
    MasterTableRegistry() : m_Tables(NewList<IMasterTable*>()) {}

    // False for null; false with one error for a table registered already.
    bool Register(IMasterTable* table);
    // Loads every table in order, logging each result; a table whose load
    // fails or raises is logged and the walk goes on. Always true.
    bool LoadAll();
    // Clears every table and empties the registry.
    void ClearAll();
    bool HasTables() const { return m_Tables->Count() > 0; }
    core::string GetSummary() const;
    // Borrowed: managers are singletons that outlive the registry's use.
    List<IMasterTable*>* get_Tables() const { return m_Tables.Get(); }

private:
    sys::Ref<List<IMasterTable*>> m_Tables;
};
} // namespace game
