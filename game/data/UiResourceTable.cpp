#include "game/data/UiResourceTable.h"

#include <string>

#include "game/core/base/GameLog.h"
#include "game/core/base/ResourceCache.h"
#include "game/data/TableReader.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/GameObject.h"

namespace game
{
core::string UiResourceTable::GetSummary() const
{
    core::string summary("UiResourceTable: ");
    summary += std::to_string(m_Rows.size()).c_str();
    summary += " rows";
    return summary;
}

bool UiResourceTable::Load()
{
    TableReader reader;
    if (!reader.Open(TableReader::kMasterDataFolder, kFile))
        return false;
    return ParseRows(reader);
}

bool UiResourceTable::ParseRows(TableReader& reader)
{
    dynamic_array<core::string> fields;
    while (reader.ReadRow(fields))
    {
        UiResourceRow row;
        row.id = TableField::ToInt32(TableField::Column(fields, 0));
        row.folder = TableField::Column(fields, 1);
        row.prefabName = TableField::Column(fields, 2);
        if (!m_Rows.emplace(row.id, row).second)
            GameLog::ErrorFormat("{0}: repeated id {1}",
                                 {sys::String::NewUTF8(GetSummary().c_str()), sys::Box<int32_t>(row.id)});
    }
    reader.Close();
    return true;
}

const UiResourceRow* UiResourceTable::Get(int32_t id)
{
    UiResourceTable* self = get_Instance();
    auto found = self->m_Rows.find(id);
    if (found != self->m_Rows.end())
        return &found->second;
    GameLog::ErrorFormat("{0}: no id {1}", {sys::String::NewUTF8(self->GetSummary().c_str()), sys::Box<int32_t>(id)});
    return nullptr;
}

BrumeEngine::GameObject* UiResourceTable::LoadPrefab(int32_t id)
{
    if (id <= 0)
        return nullptr;
    const UiResourceRow* row = Get(id);
    if (row == nullptr)
        return nullptr;
    return ResourceCache::get_Instance()->LoadAsset<BrumeEngine::GameObject>(kAssetPrefabs, row->folder.c_str(), "",
                                                                            row->prefabName.c_str());
}
} // namespace game
