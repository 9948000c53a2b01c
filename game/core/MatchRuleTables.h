#pragma once
// The match engine's rule tables: substitution rules, situation rules and
// situation chances. Rule lists in file order; searches return the earliest
// matching row, or null, without logging.
#include <array>
#include <cstdint>
#include <vector>

#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
struct PinchHitterRule
{
    bool batterFlag;      // compared with a property of the current batter
    int32_t condition;    // -1 any; 1, 2, 3 select a condition
    int32_t value;
    bool abilityTest;     // a further ability test applies
    int32_t firstInning;
    int32_t situationId;  // a SituationRule id
    void Read(const TableRow& row);
};

// The defensive and pinch-runner rules: whom to replace, a condition, an
// ability test, the first inning and the situation rule.
struct SubstitutionRule
{
    int32_t target;       // defensive: the position (2-9); runner: the base (1-3)
    int32_t condition;    // -1 any
    bool abilityTest;
    int32_t firstInning;
    int32_t situationId;
    void Read(const TableRow& row);
};
using DefensiveSubRule = SubstitutionRule;
using PinchRunnerRule = SubstitutionRule;

struct ReliefPitcherRule
{
    // Columns 0-11 and 13-15 (index 12 unused), -1 meaning any: 0 match
    // condition, 1 current pitcher's role, 2 inning, 3 outs, 4 strikes,
    // 5 balls, 6 runners, 7 lead kind, 8 largest run difference, 9-11 and
    // 13-15 lowest pitcher statistics.
    std::array<int32_t, 16> conditions;
    float lowestAttribute; // column 12, -1 any
    std::array<int32_t, 6> candidates; // positions tried in order
    void Read(const TableRow& row);
};

// -1 is any, except for the occupancy code.
struct SituationRule
{
    int32_t id;
    int32_t value1;
    int32_t occupancy;    // the match state's runners code
    int32_t outs;
    int32_t strikes;
    int32_t balls;
    int32_t leadKind;     // 0 level, 1 leads, 2 trails
    int32_t lowestDifference;
    int32_t highestDifference;
    void Read(const TableRow& row);
};

struct SituationChance
{
    int32_t value0;
    int32_t value1;
    int32_t value2;
    int32_t value3;
    float lowChance;
    float highChance;
    int32_t situationId;
    void Read(const TableRow& row);
};

// A rule list reached through its singleton.
#define BRUME_RULE_TABLE(Name, Row)                                                                                    \
    class Name : public RuleListTable<Row>, public Singleton<Name>                                                     \
    {                                                                                                                  \
    public:                                                                                                            \
        Name();                                                                                                        \
        static const std::vector<Row>& GetRows() { return get_Instance()->m_Rows; }                                    \
    };

BRUME_RULE_TABLE(PinchHitterRuleTable, PinchHitterRule)
BRUME_RULE_TABLE(DefensiveSubRuleTable, DefensiveSubRule)
BRUME_RULE_TABLE(ReliefPitcherRuleTable, ReliefPitcherRule)
BRUME_RULE_TABLE(PinchRunnerRuleTable, PinchRunnerRule)
#undef BRUME_RULE_TABLE

class SituationRuleTable : public RuleListTable<SituationRule>, public Singleton<SituationRuleTable>
{
public:
    SituationRuleTable();
    static const std::vector<SituationRule>& GetRows() { return get_Instance()->m_Rows; }
    static const SituationRule* FindById(int32_t id);
    // The first row whose run-difference range, occupancy (exact), lead
    // kind, outs, strikes and balls all hold.
    static const SituationRule* Match(int32_t occupancy, int32_t outs, int32_t balls, int32_t strikes, int32_t leadKind,
                                      int32_t runDifference);
};

class SituationChanceTable : public RuleListTable<SituationChance>, public Singleton<SituationChanceTable>
{
public:
    SituationChanceTable();
    static const std::vector<SituationChance>& GetRows() { return get_Instance()->m_Rows; }
    // Exact comparisons of columns 0 and 3 (and 6).
    static const SituationChance* Find2(int32_t a, int32_t b);
    static const SituationChance* Find3(int32_t a, int32_t b, int32_t ruleId);
};
} // namespace game
