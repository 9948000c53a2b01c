#pragma once
// The grade rows by value range, with the least its callers read: the name
// of the first row whose [min, max] holds a value. Rows as given (no file
// or columns are known for it yet).
#include <string>
#include <vector>

namespace game
{
class GradeRangeTable
{
public:
    struct Row
    {
        float min = 0.0f;
        float max = 0.0f;
        std::string name;
    };

    // Null when no row holds the value.
    static const char* FindName(float value)
    {
        for (const Row& row : Rows())
            if (row.min <= value && value <= row.max)
                return row.name.c_str();
        return nullptr;
    }
    static void SetRows(std::vector<Row> rows) { Rows() = static_cast<std::vector<Row>&&>(rows); }

private:
    static std::vector<Row>& Rows()
    {
        static std::vector<Row> rows;
        return rows;
    }
};
} // namespace game
