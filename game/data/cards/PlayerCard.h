#pragma once
// One owned player: a unique id, the template row that says which player it
// is, the rows bound from the template, the ability block (the template's
// base values, trained parts 0-4 and the match part), the slot and order in
// the roster's main group and the values the server sets. Main thread only.
#include <cstdint>
#include <map>
#include <string>

#include "game/data/cards/CardParts.h"
#include "game/data/PlayerAbilities.h"
#include "game/data/PlayerStatLine.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
struct UnitRow;
struct SkillSlotRow;
struct TemplateNumberRow;
struct TemplateValueRow;
struct TemplateAbilityRow;
class CardProfile;

class PlayerCard : public sys::Object
{
public:
    static constexpr int32_t kNoSlot = 13;
    static constexpr int32_t kNoOrder = -1;
    static constexpr int32_t kNoSkill = 8;

    PlayerCard(int32_t uid, const UnitRow* templateRow);
    // The row of the unit table; a card without template when it has none.
    PlayerCard(int32_t uid, int32_t templateId);
    // Null when the unit table has no row for the template.
    static sys::Ref<PlayerCard> Create(int32_t uid, int32_t templateId);

    void SetTemplate(int32_t templateId);
    // Same uid and template, server values, slots and orders, a copy of the
    // ability block and state; not the fatigue, group or detail.
    sys::Ref<PlayerCard> Clone() const;
    sys::Ref<PlayerCard> CloneWithDetail() const;

    const UnitRow* get_Template() const { return Template; }
    int32_t get_Uid() const { return Uid; }
    int32_t get_TemplateId() const;
    int32_t get_TemplateValue20() const;
    int32_t get_TemplateValue24() const;
    int32_t get_TemplateLinkKey() const;
    int32_t get_TemplateGroupId() const;
    int32_t get_SeasonYear() const;
    int32_t get_TemplateRefId() const;
    int32_t get_TemplateValue44() const;
    std::string get_Name() const;
    int32_t get_Position() const;
    int32_t get_TypeA() const;
    int32_t get_TypeB() const;

    bool IsPitcher() const;
    bool IsSpecialType() const;
    bool IsSpecialType(bool forPitcher) const;
    bool IsTypeALow() const;
    bool IsPosition(int32_t code) const { return get_Position() == code; }

    int32_t GetAssignedSlot() const { return IsPitcher() ? PitcherSlot : BatterSlot; }
    int32_t GetAssignedOrder() const { return IsPitcher() ? PitcherOrder : BatterOrder; }
    void SetAssignedSlot(int32_t slot) { (IsPitcher() ? PitcherSlot : BatterSlot) = slot; }
    void SetAssignedOrder(int32_t order) { (IsPitcher() ? PitcherOrder : BatterOrder) = order; }
    bool IsInGroup() const { return GroupIndex >= 0; }
    bool IsInGroup(int32_t group) const { return GroupIndex == group; }

    int32_t GetAptitude(int32_t position) const;
    bool CanPlay(int32_t position) const;
    bool IsOffPosition(int32_t position) const;
    bool IsWeakAt(int32_t position) const;

    int32_t GetAbility(int32_t index) const;
    int32_t GetAbility(int32_t index, const BitFlags& mask) const;
    int32_t GetAbilityBonus(int32_t index) const;
    int32_t GetAbilityBonus(int32_t index, const BitFlags& mask) const;
    // 0 past the slot row.
    int32_t GetSkillId(int32_t slot) const;
    // kNoSkill when no slot holds it.
    int32_t IndexOfSkill(int32_t skillId) const;
    int32_t GetSkillLevel(int32_t skillId) const;
    int32_t GetSkillLevel(int32_t skillId, const BitFlags& mask) const;
    int32_t GetSkillValue(int32_t skillId, int32_t n) const;
    int32_t GetSkillValue(int32_t skillId, int32_t n, const BitFlags& mask) const;
    int32_t GetOverallGrade() const;
    int32_t GetOverallSum() const;
    StatBlock* GetBasePart() const { return Abilities->GetPart(PlayerAbilities::BasePartKey); }
    StatBlock* GetMatchPart() const { return Abilities->GetPart(PlayerAbilities::MatchPartKey); }

    // Trained and item parts 0-4 (null when absent).
    StatBlock* GetPart(int32_t key) const;
    // Part k takes the source's values; part 2 adds them. Nothing without a
    // detail, a source, or for k outside 0-4.
    void LoadPart(int32_t key, const StatBlock* source);
    void ClearPart(int32_t key);
    void LoadPart0(const StatBlock* source) { LoadPart(0, source); }
    void ClearPart0() { ClearPart(0); }
    void LoadPart1(const StatBlock* source) { LoadPart(1, source); }
    // The stat line of the key, made empty when new.
    PlayerStatLine* AddStatLine(int32_t key)
    {
        sys::Ref<PlayerStatLine>& line = StatLines[key];
        if (line == nullptr)
            line = sys::New<PlayerStatLine>();
        return line.Get();
    }
    PlayerStatLine* GetStatLine(int32_t key) const
    {
        auto it = StatLines.find(key);
        return it != StatLines.end() ? it->second.Get() : nullptr;
    }
    // Makes the detail when missing, resets it, and ensures parts 0-4.
    void RebuildDetail();

    int32_t GetExtState() const { return StateObject != nullptr ? StateObject->Code : 2; }
    // A first value of 0 or less is logged; the values are passed on anyway.
    void SetExtState(int32_t a, int32_t b, int32_t c);
    void SetExtStateValue(int32_t value)
    {
        if (StateObject != nullptr)
            StateObject->Code = value;
    }

    sys::Ref<PlayerCardDetail> Detail;
    // Rebuilt whenever a template is bound; null without one.
    sys::Ref<CardProfile> Profile;
    const UnitRow* Template = nullptr;
    const TemplateAbilityRow* BaseRow = nullptr;
    const SkillSlotRow* SkillSlots = nullptr;
    const TemplateNumberRow* Numbers = nullptr;
    const TemplateValueRow* AptitudeRow = nullptr;
    int32_t Uid = 0;
    sys::Ref<PlayerAbilities> Abilities;
    int32_t Fatigue = 0;
    int32_t CarryValue = 0;
    int32_t Level = 0; // 0-4
    // The card's stat group: one line per stat key.
    std::map<int32_t, sys::Ref<PlayerStatLine>> StatLines;
    bool Marked = false;
    int64_t SortKey = 0;
    bool HasExtraText = false;
    int32_t GroupIndex = -1;
    int32_t BatterSlot = kNoSlot;
    int32_t PitcherSlot = kNoSlot;
    int32_t BatterOrder = kNoOrder;
    int32_t PitcherOrder = kNoOrder;
    int32_t Aptitudes[13] = {};
    float BaseCurveA[14] = {};
    float BaseCurveB[14] = {};
    float BaseRateA[8] = {};
    float BaseRateB[8] = {};
    sys::Ref<CardState> StateObject;

private:
    void BindTemplate(const UnitRow* row);
    void BuildAbilities();
    void RefreshBasePart();
    void CopyServerValuesTo(PlayerCard& copy) const;
};
} // namespace game
