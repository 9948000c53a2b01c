#pragma once
// The master tables of the player cards: skill slots, numbers and texts by
// template id, and two tables by a template's link key. A miss logs the
// table and the key and gives null.
#include <array>
#include <cstdint>

#include "game/core/generic/Singleton.h"
#include "game/data/MasterTableKinds.h"

namespace game
{
// One skill of a template: its id and two values.
struct SkillEntry
{
    int32_t skillId = 0;
    std::array<int32_t, 2> values{};
};

struct SkillSlotRow
{
    int32_t templateId;
    std::array<SkillEntry, 8> entries; // columns 1-24, three per entry
    void Read(const TableRow& row);
    int32_t GetKey() const { return templateId; }
};

struct TemplateNumberRow
{
    int32_t templateId;
    std::array<float, 22> numbers; // columns 1-22
    void Read(const TableRow& row);
    int32_t GetKey() const { return templateId; }
};

struct TemplateTextRow
{
    int32_t id;
    core::string text;
    void Read(const TableRow& row);
    int32_t GetKey() const { return id; }
};

struct LinkPairRow
{
    int32_t linkKey;
    int32_t first;
    int32_t second;
    void Read(const TableRow& row);
    int32_t GetKey() const { return linkKey; }
};

struct LinkAssetRow
{
    int32_t linkKey;
    int32_t kind = 2;
    int32_t value2;
    int32_t value3;
    std::array<core::string, 9> names; // columns 4-12
    void Read(const TableRow& row);
    int32_t GetKey() const { return linkKey; }
};

BRUME_KEYED_TABLE(TemplateTextTable, TemplateTextRow)
BRUME_KEYED_TABLE(LinkPairTable, LinkPairRow)
BRUME_KEYED_TABLE(LinkAssetTable, LinkAssetRow)
BRUME_KEYED_TABLE(SkillSlotTable, SkillSlotRow)

// A repeated template id is logged at information level before the row is
// refused.
class TemplateNumberTable : public MasterKeyedTable<TemplateNumberRow>, public Singleton<TemplateNumberTable>
{
public:
    TemplateNumberTable();
    static const TemplateNumberRow* Get(int32_t templateId) { return get_Instance()->MasterKeyedTable::Get(templateId); }

protected:
    bool ReadRows(TableRows& rows) override;
};
} // namespace game
