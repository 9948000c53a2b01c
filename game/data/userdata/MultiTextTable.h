#pragma once
// The multi-column text table (an id, a number and thirteen texts per row,
// the names of a team's pictures and similar). Only the lookup so far: the
// table's load comes with its own screens.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/hash_map.h"
#include "game/core/generic/Singleton.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class MultiTextRow : public sys::Object
{
public:
    static constexpr int32_t kTextCount = 13;

    int32_t Id = 0;
    int32_t Number = 0;
    // Text2 to Text14 of the row (columns 2-14).
    core::string Texts[kTextCount];
};

class MultiTextTable : public Singleton<MultiTextTable>
{
public:
    using RowMap = core::hash_map<int32_t, sys::Ref<MultiTextRow>>;

    // Null, with one error naming the table and the id, when absent.
    static MultiTextRow* GetRow(int32_t id);
    static int32_t get_Count() { return static_cast<int32_t>(get_Instance()->m_Rows.size()); }
    core::string GetDescription() const;
    RowMap& get_Rows() { return m_Rows; }

private:
    RowMap m_Rows;
};
} // namespace game
