#include "game/data/userdata/MultiTextTable.h"

#include <string>

#include "game/core/base/GameLog.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
MultiTextRow* MultiTextTable::GetRow(int32_t id)
{
    MultiTextTable* table = get_Instance();
    auto it = table->m_Rows.find(id);
    if (it != table->m_Rows.end())
        return it->second.Get();
    GameLog::ErrorFormat("{0}: no row {1}.", {sys::String::NewUTF8(table->GetDescription().c_str()), sys::Box(id)});
    return nullptr;
}

core::string MultiTextTable::GetDescription() const
{
    core::string description = "MultiTextTable (";
    description += std::to_string(m_Rows.size()).c_str();
    description += " rows)";
    return description;
}
} // namespace game
