#include "game/core/MatchValueTables.h"

#include <cstdio>

#include "game/core/base/GameLog.h"

namespace game
{
void LogValueListMiss(const char* name, int32_t index)
{
    char text[160];
    std::snprintf(text, sizeof(text), "%s: no entry for %d.", name, index);
    GameLog::Error(text);
}

float TuningTable::GetValue(int32_t column)
{
    const int32_t rows = static_cast<int32_t>(s_Rows.size());
    if (s_RowIndex < 0 || s_RowIndex >= rows || column < 0 || column >= kColumns ||
        column >= static_cast<int32_t>(s_Rows[static_cast<size_t>(s_RowIndex)].size()))
    {
        char text[160];
        std::snprintf(text, sizeof(text), "TuningTable: no value for column %d in row %d.", column, s_RowIndex);
        GameLog::Error(text);
        return 0.0f;
    }
    return s_Rows[static_cast<size_t>(s_RowIndex)][static_cast<size_t>(column)];
}
} // namespace game
