#pragma once
// Card templates for tests: the unit, aptitude, ability, skill-slot and
// number rows of a few templates written to a master-data folder and loaded.
// The tables are emptied again when the fixture goes.
#include <string>
#include <vector>

#include "game/data/CardTables.h"
#include "game/data/cards/PlayerCard.h"
#include "game/data/templates/TemplateTables.h"
#include "game/data/tests/MasterDataFolder.h"

namespace gametest
{
struct CardTemplate
{
    int32_t id;
    int32_t position; // 1-12
    int32_t typeA = 0;
    int32_t typeB = 0;
    int32_t aptitude = 60; // at every position 2-12
    int32_t ability = 50;  // every ability of the base part
    std::vector<int32_t> skills = {}; // skill ids of slots 0.., values (10, 20)
};

class CardTables
{
public:
    explicit CardTables(const std::vector<CardTemplate>& templates)
    {
        std::string unit, value, ability, slots, numbers;
        for (const CardTemplate& t : templates)
        {
            const std::string id = std::to_string(t.id);
            unit += id + ",1,2,3,4,2020,6,7,P" + id + ",9," + std::to_string(t.position) + "," +
                    std::to_string(t.typeA) + "," + std::to_string(t.typeB) + ",13,14,0,0,0,a,b,c,d,22,23\n";
            value += id;
            for (int column = 1; column <= 11; ++column)
                value += "," + std::to_string(t.aptitude);
            value += "\n";
            ability += id + ",0,0,0";
            for (int n = 0; n < 10; ++n)
                ability += ",0," + std::to_string(t.ability) + "," + std::to_string(t.ability);
            ability += "," + std::to_string(t.ability) + "\n";
            slots += id;
            for (size_t i = 0; i < 8; ++i)
                slots += i < t.skills.size() ? "," + std::to_string(t.skills[i]) + ",10,20" : ",0,0,0";
            slots += "\n";
            numbers += id;
            for (int column = 1; column <= 22; ++column)
                numbers += ",0";
            numbers += "\n";
        }
        data.Write("template_unit", unit);
        data.Write("template_value", value);
        data.Write("template_ability", ability);
        data.Write("card_skill_slot", slots);
        data.Write("card_template_number", numbers);
        Clear();
        game::UnitTable::get_Instance()->Load();
        game::TemplateValueTable::get_Instance()->Load();
        game::TemplateAbilityTable::get_Instance()->Load();
        game::SkillSlotTable::get_Instance()->Load();
        game::TemplateNumberTable::get_Instance()->Load();
    }
    ~CardTables() { Clear(); }

    // The one master-data folder of the test: further tables go here.
    const MasterDataFolder& Folder() const { return data; }

    // A card of the template with the given assignment.
    static sys::Ref<game::PlayerCard> Card(int32_t uid, int32_t templateId, int32_t batterOrder = -1,
                                           int32_t batterSlot = 13, int32_t pitcherOrder = -1,
                                           int32_t pitcherSlot = 13)
    {
        sys::Ref<game::PlayerCard> card = game::PlayerCard::Create(uid, templateId);
        card->BatterOrder = batterOrder;
        card->BatterSlot = batterSlot;
        card->PitcherOrder = pitcherOrder;
        card->PitcherSlot = pitcherSlot;
        return card;
    }

private:
    static void Clear()
    {
        game::UnitTable::get_Instance()->Clear();
        game::TemplateValueTable::get_Instance()->Clear();
        game::TemplateAbilityTable::get_Instance()->Clear();
        game::SkillSlotTable::get_Instance()->Clear();
        game::TemplateNumberTable::get_Instance()->Clear();
    }

    MasterDataFolder data;
};
} // namespace gametest
