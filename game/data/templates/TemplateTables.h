#pragma once
// The player templates: the fixed description of every player the game ships
// (UnitTable, also listed by group code) and the value, rate and ability rows
// that cards copy their base numbers from, all keyed by the template id. A
// miss logs the table and the key and gives null.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/List.h"
#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
struct UnitRow
{
    int32_t templateId;
    int32_t value1;
    int32_t labelKey;
    int32_t linkKey;
    int32_t groupId;
    int32_t seasonYear;
    int32_t refId;
    int32_t catalogValue;
    core::string name;
    int32_t uniformNumber;
    int32_t position; // 1-12
    int32_t value11;
    int32_t value12;
    int32_t bodyA;
    int32_t bodyB;
    std::array<int32_t, 3> skillIds;
    std::array<core::string, 4> texts; // columns 18-21
    int32_t value22;
    int32_t value23;
    void Read(const TableRow& row);
    int32_t GetKey() const { return templateId; }
};

class UnitTable : public MasterKeyedTable<UnitRow>, public Singleton<UnitTable>
{
public:
    using Group = List<const UnitRow*>;

    UnitTable();
    void Clear() override;

    static const UnitRow* Get(int32_t templateId) { return get_Instance()->MasterKeyedTable::Get(templateId); }
    // The group's rows in file order; a missing group is logged, null.
    static Group* GetByGroup(int32_t groupId);
    static bool HasGroup(int32_t groupId) { return get_Instance()->m_Groups.count(groupId) != 0; }
    // A new list of the group's rows of that season year (empty when none);
    // null for a missing group.
    static sys::Ref<Group> GetByGroupAndYear(int32_t groupId, int32_t year);
    static int32_t Count() { return get_Instance()->Size(); }
    static const Map& GetRows() { return get_Instance()->m_Rows; }
    static core::string GetDescription() { return get_Instance()->GetSummary(); }

protected:
    // A repeated template id refuses the row; a repeated group extends its
    // list.
    bool ReadRows(TableRows& rows) override;

private:
    std::unordered_map<int32_t, sys::Ref<Group>> m_Groups;
};

// values[k + 1] from column k (1-11); values 0 and 1 stay 0.
struct TemplateValueRow
{
    int32_t templateId;
    std::array<int32_t, 13> values;
    void Read(const TableRow& row);
    int32_t GetKey() const { return templateId; }
};

// rates[k] from column k (1-13; rates[0] stays 0), extraRates from columns
// 14-21.
struct TemplateRateRow
{
    int32_t templateId;
    std::array<int32_t, 14> rates;
    std::array<int32_t, 8> extraRates;
    void Read(const TableRow& row);
    int32_t GetKey() const { return templateId; }
};

// Ten column triples from column 4: a base value and the two abilities of
// that grade pair; ability 20 in column 34. Columns 1 and 2 are not read.
struct TemplateAbilityRow
{
    int32_t templateId;
    int32_t extraValue;
    std::array<int32_t, 10> baseValues;
    std::array<int32_t, 21> abilities;
    void Read(const TableRow& row);
    int32_t GetKey() const { return templateId; }
};

// A second table of the units: its id and the integer columns after it.
struct UnitDetailRow
{
    int32_t unitId;
    std::vector<int32_t> values;
    void Read(const TableRow& row);
    int32_t GetKey() const { return unitId; }
};

BRUME_KEYED_TABLE(TemplateValueTable, TemplateValueRow)
BRUME_KEYED_TABLE(TemplateRateTableA, TemplateRateRow)
BRUME_KEYED_TABLE(TemplateRateTableB, TemplateRateRow)
BRUME_KEYED_TABLE(TemplateAbilityTable, TemplateAbilityRow)
BRUME_KEYED_TABLE(UnitDetailTable, UnitDetailRow)
} // namespace game
