#pragma once
// The pitching style rows by template id (nine zone-cell weights and eight
// pitch weights) until the table's file is read: rows are kept as given.
#include <array>
#include <cstdint>
#include <unordered_map>

namespace game
{
struct PitchStyleRow
{
    std::array<int32_t, 9> cellWeights{};
    std::array<int32_t, 8> pitchWeights{};
};

class PitchStyleTable
{
public:
    // Null when the template has no row.
    static const PitchStyleRow* Get(int32_t templateId)
    {
        const auto found = Rows().find(templateId);
        return found != Rows().end() ? &found->second : nullptr;
    }
    static void Set(int32_t templateId, const PitchStyleRow& row) { Rows()[templateId] = row; }
    static void Clear() { Rows().clear(); }

private:
    static std::unordered_map<int32_t, PitchStyleRow>& Rows()
    {
        static std::unordered_map<int32_t, PitchStyleRow> rows;
        return rows;
    }
};
} // namespace game
