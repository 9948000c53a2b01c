#pragma once
// The UI prefabs by id: each row names the prefab's folder (under the prefab
// kind) and its name; screens load their prefabs through it.
#include <cstdint>
#include <map>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableRegistry.h"

namespace BrumeEngine
{
class GameObject;
}

namespace game
{
class TableReader;

struct UiResourceRow
{
    int32_t id = 0;
    core::string folder;
    core::string prefabName;
};

class UiResourceTable : public Singleton<UiResourceTable>, public IMasterTable
{
public:
    static constexpr const char* kFile = "ui_resource";

    core::string GetSummary() const override;
    bool Load() override;
    void Clear() override { m_Rows.clear(); }
    // A repeated id keeps the first row, with an error line.
    bool ParseRows(TableReader& reader);
    int32_t Count() const { return static_cast<int32_t>(m_Rows.size()); }

    // Null, with an error line, for an id not in the table.
    static const UiResourceRow* Get(int32_t id);
    // The row's prefab through the resource cache; null for an id of 0 or
    // less, an unknown id or a missing prefab.
    static BrumeEngine::GameObject* LoadPrefab(int32_t id);

private:
    std::map<int32_t, UiResourceRow> m_Rows;
};
} // namespace game
