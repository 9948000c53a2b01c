#pragma once
// Stand-ins for the match engine's keyed master lists that no table file
// feeds yet: the match effects, the reaction groups and their condition
// rows. Each keeps the rows it is given (a test or the sample data) until the
// tables are read from files. Main thread only.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace game
{
// One row of the match-effect table; the effect's order value sorts the
// effects made from it.
struct MatchEffectRow
{
    int32_t effectId = 0;
    int32_t kind = 0; // compared with the record's sub-kind
    int32_t group = 0;
    int32_t side = 0; // 1 or 2
    int32_t exclusionKey = 0;
    int32_t order = 0;
};

class MatchEffectTable
{
public:
    static const std::vector<MatchEffectRow>& GetRows() { return s_Rows; }
    // The row of an effect id; null when none.
    static const MatchEffectRow* FindByEffect(int32_t effectId)
    {
        for (const MatchEffectRow& row : s_Rows)
            if (row.effectId == effectId)
                return &row;
        return nullptr;
    }
    static void SetRows(std::vector<MatchEffectRow> rows) { s_Rows = static_cast<std::vector<MatchEffectRow>&&>(rows); }

private:
    static inline std::vector<MatchEffectRow> s_Rows;
};

// One row of a reaction group.
struct ReactionRow
{
    int32_t order = 0; // negative in a first row: the group plays every time
    std::string cameraShot;
    int32_t actorSlot = 0;
    float duration = 0.0f;
    int32_t actionKind = 0;
    std::string motion;
    int32_t variantMin = 0;
    int32_t variantMax = 0;
    int32_t conditionRow = 0;
    std::vector<int32_t> conditionTypes;
    std::vector<int32_t> conditionValues;
    int32_t nextCode = 0;
    int32_t weight = 0;
};

class ReactionTable
{
public:
    // Group key to the group's rows, in key order.
    using Groups = std::map<int32_t, std::vector<ReactionRow>>;

    // Null for a code without groups.
    static const Groups* Get(int32_t code)
    {
        auto it = s_Codes.find(code);
        return it != s_Codes.end() ? &it->second : nullptr;
    }
    static void Set(int32_t code, Groups groups) { s_Codes[code] = static_cast<Groups&&>(groups); }
    static void Clear() { s_Codes.clear(); }

private:
    static inline std::map<int32_t, Groups> s_Codes;
};

// -1 in a field means any value.
struct ReactionConditionRow
{
    int32_t id = 0;
    int32_t baseOccupancy = -1;
    int32_t outs = -1;
    int32_t strikes = -1;
    int32_t balls = -1;
    int32_t leadState = -1;
    int32_t minRunDiff = 0;
    int32_t maxRunDiff = 0;
};

class ReactionConditionTable
{
public:
    static const ReactionConditionRow* Get(int32_t id)
    {
        for (const ReactionConditionRow& row : s_Rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }
    static void SetRows(std::vector<ReactionConditionRow> rows)
    {
        s_Rows = static_cast<std::vector<ReactionConditionRow>&&>(rows);
    }

private:
    static inline std::vector<ReactionConditionRow> s_Rows;
};
} // namespace game

namespace game
{
// The break of the current pitcher's pitch by type: direction 0-7 and size;
// both 0 for a pitch without break.
struct PitchBreak
{
    uint8_t direction = 0;
    uint8_t size = 0;
};

class PitchBreakTable
{
public:
    static PitchBreak Get(int32_t pitchType)
    {
        auto it = s_Rows.find(pitchType);
        return it != s_Rows.end() ? it->second : PitchBreak();
    }
    static void Set(std::map<int32_t, PitchBreak> rows) { s_Rows = static_cast<std::map<int32_t, PitchBreak>&&>(rows); }

private:
    static inline std::map<int32_t, PitchBreak> s_Rows;
};

// A pitch's break at the lowest and highest skill and its scale.
struct PitchInfoRow
{
    int32_t id = 0;
    float horizontalLow = 0.0f;
    float horizontalHigh = 0.0f;
    float verticalLow = 0.0f;
    float verticalHigh = 0.0f;
    float breakScale = 0.0f;
};

class PitchInfoTable
{
public:
    // Null for an unknown id.
    static const PitchInfoRow* Get(int32_t id)
    {
        for (const PitchInfoRow& row : s_Rows)
            if (row.id == id)
                return &row;
        return nullptr;
    }
    static void SetRows(std::vector<PitchInfoRow> rows) { s_Rows = static_cast<std::vector<PitchInfoRow>&&>(rows); }

private:
    static inline std::vector<PitchInfoRow> s_Rows;
};
} // namespace game
