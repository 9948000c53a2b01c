#include "game/core/MatchRuleTables.h"

namespace game
{
void PinchHitterRule::Read(const TableRow& row)
{
    batterFlag = row.Flag(0);
    condition = row.Int(1);
    value = row.Int(2);
    abilityTest = row.Flag(3);
    firstInning = row.Int(4);
    situationId = row.Int(5);
}

void SubstitutionRule::Read(const TableRow& row)
{
    target = row.Int(0);
    condition = row.Int(1);
    abilityTest = row.Flag(2);
    firstInning = row.Int(3);
    situationId = row.Int(4);
}

void ReliefPitcherRule::Read(const TableRow& row)
{
    for (size_t i = 0; i < conditions.size(); ++i)
        conditions[i] = i == 12 ? 0 : row.Int(i);
    lowestAttribute = row.Float(12);
    for (size_t i = 0; i < candidates.size(); ++i)
        candidates[i] = row.Int(16 + i);
}

void SituationRule::Read(const TableRow& row)
{
    id = row.Int(0);
    value1 = row.Int(1);
    occupancy = row.Int(2);
    outs = row.Int(3);
    strikes = row.Int(4);
    balls = row.Int(5);
    leadKind = row.Int(6);
    lowestDifference = row.Int(7);
    highestDifference = row.Int(8);
}

void SituationChance::Read(const TableRow& row)
{
    value0 = row.Int(0);
    value1 = row.Int(1);
    value2 = row.Int(2);
    value3 = row.Int(3);
    lowChance = row.Float(4);
    highChance = row.Float(5);
    situationId = row.Int(6);
}

PinchHitterRuleTable::PinchHitterRuleTable() : RuleListTable("rule_pinch_hitter", "PinchHitterRuleTable ({0} rows)") {}
DefensiveSubRuleTable::DefensiveSubRuleTable() : RuleListTable("rule_defensive_sub", "DefensiveSubRuleTable ({0} rows)") {}
ReliefPitcherRuleTable::ReliefPitcherRuleTable() : RuleListTable("rule_relief_pitcher", "ReliefPitcherRuleTable ({0} rows)") {}
PinchRunnerRuleTable::PinchRunnerRuleTable() : RuleListTable("rule_pinch_runner", "PinchRunnerRuleTable ({0} rows)") {}
SituationRuleTable::SituationRuleTable() : RuleListTable("rule_situation", "SituationRuleTable ({0} rows)") {}
SituationChanceTable::SituationChanceTable() : RuleListTable("rule_situation_chance", "SituationChanceTable ({0} rows)") {}

const SituationRule* SituationRuleTable::FindById(int32_t id)
{
    return get_Instance()->FindFirst([id](const SituationRule& rule) { return rule.id == id; });
}

const SituationRule* SituationRuleTable::Match(int32_t occupancy, int32_t outs, int32_t balls, int32_t strikes, int32_t leadKind,
                                               int32_t runDifference)
{
    return get_Instance()->FindFirst([=](const SituationRule& rule) {
        // Both ends -1: any difference; the lowest alone at -1: no lower end.
        const bool anyDifference = rule.lowestDifference == -1 && rule.highestDifference == -1;
        const bool aboveLowest = rule.lowestDifference == -1 || rule.lowestDifference <= runDifference;
        if (!anyDifference && !(aboveLowest && runDifference <= rule.highestDifference))
            return false;
        return rule.occupancy == occupancy && (rule.leadKind == -1 || rule.leadKind == leadKind) &&
               (rule.outs == -1 || rule.outs == outs) && (rule.strikes == -1 || rule.strikes == strikes) &&
               (rule.balls == -1 || rule.balls == balls);
    });
}

const SituationChance* SituationChanceTable::Find2(int32_t a, int32_t b)
{
    return get_Instance()->FindFirst([=](const SituationChance& row) { return row.value0 == a && row.value3 == b; });
}

const SituationChance* SituationChanceTable::Find3(int32_t a, int32_t b, int32_t ruleId)
{
    return get_Instance()->FindFirst(
        [=](const SituationChance& row) { return row.value0 == a && row.value3 == b && row.situationId == ruleId; });
}
} // namespace game
