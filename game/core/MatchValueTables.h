#pragma once
// Stand-ins for the match's value lists that no table file feeds yet (the
// float constants, the second tuning grid, the integer list, the third
// palette, the condition rows, the event durations): each keeps the values it is given and
// answers an index outside them with one logged miss and 0, as the loaded
// lists will. Main thread only.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace game
{
// Logs "<name>: no entry for <index>." at the error level.
void LogValueListMiss(const char* name, int32_t index);

template <class Tag, class T = float>
class MatchValueList
{
public:
    static T Get(int32_t index)
    {
        if (index < 0 || index >= static_cast<int32_t>(s_Values.size()))
        {
            LogValueListMiss(Tag::kName, index);
            return T();
        }
        return s_Values[static_cast<size_t>(index)];
    }
    static void Set(std::vector<T> values) { s_Values = static_cast<std::vector<T>&&>(values); }
    static int32_t Size() { return static_cast<int32_t>(s_Values.size()); }

private:
    static inline std::vector<T> s_Values;
};

#define BRUME_MATCH_VALUE_LIST(Name, Type)                                                                             \
    struct Name##Tag                                                                                                   \
    {                                                                                                                  \
        static constexpr const char* kName = #Name;                                                                    \
    };                                                                                                                 \
    using Name = MatchValueList<Name##Tag, Type>;

BRUME_MATCH_VALUE_LIST(FloatConstantTable, float)
BRUME_MATCH_VALUE_LIST(MatchIntTable, int32_t)
BRUME_MATCH_VALUE_LIST(ColorPaletteC, float)
BRUME_MATCH_VALUE_LIST(ConditionTable, float)
BRUME_MATCH_VALUE_LIST(EventTimeTable, float)
#undef BRUME_MATCH_VALUE_LIST

// The stat rows of the match options by id (only their sub-record flag is
// read by the match); rows are kept as given until the table is read.
struct StatRow
{
    int32_t id = 0;
    bool hasSubRecord = false;
};

class StatTable
{
public:
    // Null when the id has no row.
    static const StatRow* Get(int32_t id)
    {
        for (const StatRow& row : s_Rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }
    static void SetRows(std::vector<StatRow> rows) { s_Rows = static_cast<std::vector<StatRow>&&>(rows); }

private:
    static inline std::vector<StatRow> s_Rows;
};

// The tuning grid whose row the match's start value chooses: columns of the
// row at the static row index. The row comes from the server: a row or a
// column outside the grid is a miss (logged, 0).
class TuningTable
{
public:
    static constexpr int32_t kColumns = 143;

    static float GetValue(int32_t column);
    static void set_RowIndex(int32_t row) { s_RowIndex = row; }
    static int32_t GetRowCount() { return static_cast<int32_t>(s_Rows.size()); }
    static int32_t get_RowIndex() { return s_RowIndex; }
    // Each row must hold kColumns values.
    static void SetRows(std::vector<std::vector<float>> rows) { s_Rows = static_cast<std::vector<std::vector<float>>&&>(rows); }

private:
    static inline std::vector<std::vector<float>> s_Rows;
    static inline int32_t s_RowIndex = 2;
};
} // namespace game
