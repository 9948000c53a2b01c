#pragma once
// The appearance rows by template id (the player model's name) until the
// table's file is read: rows are kept as given.
#include <cstdint>
#include <string>
#include <unordered_map>

namespace game
{
struct AppearanceRow
{
    std::string name;
};

class AppearanceTable
{
public:
    // Null when the template has no row.
    static const AppearanceRow* Get(int32_t templateId)
    {
        const auto found = Rows().find(templateId);
        return found != Rows().end() ? &found->second : nullptr;
    }
    static void Set(int32_t templateId, const AppearanceRow& row) { Rows()[templateId] = row; }
    static void Clear() { Rows().clear(); }

private:
    static std::unordered_map<int32_t, AppearanceRow>& Rows()
    {
        static std::unordered_map<int32_t, AppearanceRow> rows;
        return rows;
    }
};
} // namespace game
