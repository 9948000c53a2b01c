#include "game/data/cards/PlayerCard.h"

#include "game/core/base/GameLog.h"
#include "game/data/CardTables.h"
#include "game/data/cards/CardProfile.h"
#include "game/data/templates/TemplateTables.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
bool IsPitcherPosition(int32_t position)
{
    return position == 1 || position == 10 || position == 11 || position == 12;
}
} // namespace

PlayerCard::PlayerCard(int32_t uid, const UnitRow* templateRow) : Uid(uid)
{
    BindTemplate(templateRow);
    const int32_t templateId = get_TemplateId();
    const TemplateTextRow* text = templateId > 0 ? TemplateTextTable::get_Instance()->Find(templateId) : nullptr;
    HasExtraText = text != nullptr && !text->text.empty();
    GroupIndex = -1;
    BuildAbilities();
}

PlayerCard::PlayerCard(int32_t uid, int32_t templateId) : PlayerCard(uid, UnitTable::Get(templateId)) {}

sys::Ref<PlayerCard> PlayerCard::Create(int32_t uid, int32_t templateId)
{
    const UnitRow* row = UnitTable::Get(templateId);
    if (row == nullptr)
        return sys::Ref<PlayerCard>();
    return sys::New<PlayerCard>(uid, row);
}

void PlayerCard::SetTemplate(int32_t templateId)
{
    BindTemplate(UnitTable::Get(templateId));
}

void PlayerCard::BindTemplate(const UnitRow* row)
{
    if (row == nullptr)
        return;
    Template = row;
    const int32_t id = row->templateId;
    BaseRow = TemplateAbilityTable::get_Instance()->Find(id);
    SkillSlots = SkillSlotTable::Get(id);
    Numbers = TemplateNumberTable::Get(id);
    AptitudeRow = TemplateValueTable::get_Instance()->Find(id);
    Profile = sys::New<CardProfile>(*this);
    for (int32_t i = 0; i < 13; ++i)
        Aptitudes[i] = AptitudeRow != nullptr ? AptitudeRow->values[static_cast<size_t>(i)] : 0;
    if (Abilities != nullptr)
        RefreshBasePart();
}

void PlayerCard::BuildAbilities()
{
    Abilities = sys::New<PlayerAbilities>(get_TemplateId());
    Abilities->SetPart(PlayerAbilities::BasePartKey, StatBlock::Create().Get(), true);
    RefreshBasePart();
    // Table B's values are whole numbers; table A's and both second lists
    // are hundredths.
    const TemplateRateRow* first = TemplateRateTableB::get_Instance()->Find(get_TemplateId());
    const TemplateRateRow* second = TemplateRateTableA::get_Instance()->Find(get_TemplateId());
    if (first != nullptr && second != nullptr)
    {
        for (size_t k = 1; k <= 13; ++k)
        {
            BaseCurveA[k] = static_cast<float>(first->rates[k]);
            BaseCurveB[k] = static_cast<float>(second->rates[k]) / 100.0f;
        }
        for (size_t k = 0; k < 8; ++k)
        {
            BaseRateA[k] = static_cast<float>(first->extraRates[k]) / 100.0f;
            BaseRateB[k] = static_cast<float>(second->extraRates[k]) / 100.0f;
        }
    }
    StateObject = sys::New<CardState>();
}

void PlayerCard::RefreshBasePart()
{
    StatBlock* part = GetBasePart();
    if (part == nullptr)
        return;
    part->Reset();
    if (BaseRow != nullptr)
        for (int32_t i = 0; i < StatBlock::kStatCount; ++i)
            part->SetStat(i, BaseRow->abilities[static_cast<size_t>(i)]);
    if (SkillSlots != nullptr)
        for (int32_t i = 0; i < StatBlock::kSlotCount; ++i)
        {
            const SkillEntry& entry = SkillSlots->entries[static_cast<size_t>(i)];
            sys::Ref<StatSlot> slot = sys::New<StatSlot>(entry.skillId);
            slot->values[0] = entry.values[0];
            slot->values[1] = entry.values[1];
            part->slots[i] = slot;
        }
}

void PlayerCard::CopyServerValuesTo(PlayerCard& copy) const
{
    copy.CarryValue = CarryValue;
    copy.Marked = Marked;
    copy.SortKey = SortKey;
    copy.BatterSlot = BatterSlot;
    copy.PitcherSlot = PitcherSlot;
    copy.BatterOrder = BatterOrder;
    copy.PitcherOrder = PitcherOrder;
    copy.Abilities = Abilities->Clone();
    copy.StateObject = StateObject != nullptr ? StateObject->Clone() : sys::Ref<CardState>();
}

sys::Ref<PlayerCard> PlayerCard::Clone() const
{
    sys::Ref<PlayerCard> copy = Template != nullptr ? Create(Uid, get_TemplateId()) : sys::New<PlayerCard>(Uid, nullptr);
    if (copy == nullptr)
        return copy;
    CopyServerValuesTo(*copy);
    return copy;
}

sys::Ref<PlayerCard> PlayerCard::CloneWithDetail() const
{
    sys::Ref<PlayerCard> copy = Clone();
    if (copy != nullptr && Detail != nullptr)
        copy->Detail = Detail->Clone();
    return copy;
}

int32_t PlayerCard::get_TemplateId() const { return Template != nullptr ? Template->templateId : 0; }
int32_t PlayerCard::get_TemplateValue20() const { return Template != nullptr ? Template->value1 : 0; }
int32_t PlayerCard::get_TemplateValue24() const { return Template != nullptr ? Template->labelKey : 0; }
int32_t PlayerCard::get_TemplateLinkKey() const { return Template != nullptr ? Template->linkKey : 0; }
int32_t PlayerCard::get_TemplateGroupId() const { return Template != nullptr ? Template->groupId : 0; }
int32_t PlayerCard::get_SeasonYear() const { return Template != nullptr ? Template->seasonYear : 0; }
int32_t PlayerCard::get_TemplateRefId() const { return Template != nullptr ? Template->refId : 0; }
int32_t PlayerCard::get_TemplateValue44() const { return Template != nullptr ? Template->catalogValue : 0; }
std::string PlayerCard::get_Name() const { return Template != nullptr ? std::string(Template->name.c_str()) : std::string(); }
int32_t PlayerCard::get_Position() const { return Template != nullptr ? Template->position : kNoSlot; }
int32_t PlayerCard::get_TypeA() const { return Template != nullptr ? Template->value11 : 6; }
int32_t PlayerCard::get_TypeB() const { return Template != nullptr ? Template->value12 : 6; }

bool PlayerCard::IsPitcher() const
{
    return Template != nullptr && IsPitcherPosition(get_Position());
}

bool PlayerCard::IsSpecialType(bool forPitcher) const
{
    if (Template == nullptr)
        return false;
    if (forPitcher)
        return get_TypeB() >= 3 && get_TypeB() <= 5;
    return get_TypeA() == 2 || get_TypeA() == 3;
}

bool PlayerCard::IsSpecialType() const
{
    return IsSpecialType(IsPitcher());
}

bool PlayerCard::IsTypeALow() const
{
    return get_TypeA() == 0 || get_TypeA() == 2;
}

int32_t PlayerCard::GetAptitude(int32_t position) const
{
    return position >= 1 && position <= 12 ? Aptitudes[position] : 0;
}

bool PlayerCard::CanPlay(int32_t position) const
{
    if (AptitudeRow == nullptr)
        return false;
    if (position == kNoSlot)
        return true;
    if (position < 0 || position >= 13)
        return false;
    return AptitudeRow->values[static_cast<size_t>(position)] > 0;
}

bool PlayerCard::IsOffPosition(int32_t position) const
{
    if (position == 0)
        return false;
    return GetAptitude(position) <= 0 || position != get_Position();
}

bool PlayerCard::IsWeakAt(int32_t position) const
{
    return position != 0 && position != kNoSlot && GetAptitude(position) <= 48;
}

int32_t PlayerCard::GetAbility(int32_t index) const { return GetAbility(index, Abilities->AbilityMask); }
int32_t PlayerCard::GetAbility(int32_t index, const BitFlags& mask) const { return Abilities->Sum(index, mask); }
int32_t PlayerCard::GetAbilityBonus(int32_t index) const { return GetAbilityBonus(index, Abilities->AbilityMask); }
int32_t PlayerCard::GetAbilityBonus(int32_t index, const BitFlags& mask) const { return Abilities->SumBonus(index, mask); }

int32_t PlayerCard::GetSkillId(int32_t slot) const
{
    if (SkillSlots == nullptr || slot < 0 || slot >= static_cast<int32_t>(SkillSlots->entries.size()))
        return 0;
    return SkillSlots->entries[static_cast<size_t>(slot)].skillId;
}

int32_t PlayerCard::IndexOfSkill(int32_t skillId) const
{
    if (SkillSlots != nullptr)
        for (size_t i = 0; i < SkillSlots->entries.size(); ++i)
            if (SkillSlots->entries[i].skillId == skillId)
                return static_cast<int32_t>(i);
    return kNoSkill;
}

int32_t PlayerCard::GetSkillLevel(int32_t skillId) const { return GetSkillLevel(skillId, Abilities->AbilityMask); }
int32_t PlayerCard::GetSkillLevel(int32_t skillId, const BitFlags& mask) const
{
    return Abilities->SumSkillLevel(IndexOfSkill(skillId), mask);
}
int32_t PlayerCard::GetSkillValue(int32_t skillId, int32_t n) const { return GetSkillValue(skillId, n, Abilities->AbilityMask); }
int32_t PlayerCard::GetSkillValue(int32_t skillId, int32_t n, const BitFlags& mask) const
{
    return Abilities->SumSkillValue(IndexOfSkill(skillId), n, mask);
}

int32_t PlayerCard::GetOverallGrade() const
{
    return IsPitcher() ? Abilities->GetPitchingGrade(Abilities->GradeMask) : Abilities->GetBattingGrade(Abilities->GradeMask);
}

int32_t PlayerCard::GetOverallSum() const
{
    return IsPitcher() ? Abilities->GetPitchingSum(Abilities->GradeMask) : Abilities->GetBattingSum(Abilities->GradeMask);
}

StatBlock* PlayerCard::GetPart(int32_t key) const
{
    return key >= 0 && key <= 4 ? Abilities->GetPart(key) : nullptr;
}

void PlayerCard::LoadPart(int32_t key, const StatBlock* source)
{
    if (source == nullptr || Detail == nullptr || key < 0 || key > 4)
        return;
    if (key == 0)
        Detail->Part0Loaded = true;
    StatBlock* part = Abilities->GetPart(key);
    if (part == nullptr)
        return;
    if (key == 2)
        part->Add(*source);
    else
        part->CopyFrom(*source);
    Abilities->MarkChanged();
}

void PlayerCard::ClearPart(int32_t key)
{
    if (Detail == nullptr || key < 0 || key > 4)
        return;
    if (key == 0)
        Detail->Part0Loaded = false;
    if (StatBlock* part = Abilities->GetPart(key))
        part->Reset();
    Abilities->MarkChanged();
}

void PlayerCard::RebuildDetail()
{
    if (Detail == nullptr)
        Detail = sys::New<PlayerCardDetail>(get_TemplateId(), get_TemplateLinkKey());
    Detail->Reset();
    for (int32_t key = 0; key <= 4; ++key)
        if (Abilities->GetPart(key) == nullptr)
            Abilities->SetPart(key, StatBlock::Create().Get(), true);
}

void PlayerCard::SetExtState(int32_t a, int32_t b, int32_t c)
{
    if (a <= 0)
        GameLog::ErrorFormat("PlayerCard {0} (template {1}): state row {2} is not valid.",
                             {sys::Box<int32_t>(Uid), sys::Box<int32_t>(get_TemplateId()), sys::Box<int32_t>(a)});
    if (StateObject != nullptr)
        StateObject->Set(a, b, c);
}
} // namespace game
