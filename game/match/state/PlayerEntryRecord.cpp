#include "game/match/state/PlayerEntryRecord.h"

#include "game/core/base/GameLog.h"
#include "game/data/PlayerStatLine.h"
#include "game/data/cards/PlayerCard.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
void PlayerEntryRecord::SetCounter(int32_t key, int32_t index, int32_t value)
{
    Counters& counters = CounterSets.try_emplace(key, Counters{}).first->second;
    if (index >= 0 && index < kCounters)
        counters[static_cast<size_t>(index)] = value % 256;
}

void PlayerEntryRecord::AddCounter(int32_t key, int32_t index, int32_t value)
{
    Counters& counters = CounterSets.try_emplace(key, Counters{}).first->second;
    if (index >= 0 && index < kCounters)
        counters[static_cast<size_t>(index)] += value % 256;
}

sys::Ref<PlayerCard> PlayerEntryRecord::ToCard() const
{
    sys::Ref<PlayerCard> card = PlayerCard::Create(0, TemplateId);
    if (card == nullptr)
    {
        GameLog::ErrorFormat("Player entry: no card for template {0}.", {sys::Box<int32_t>(TemplateId)});
        return nullptr;
    }
    card->CarryValue = CardValue;
    card->Fatigue = Fatigue;
    card->PitcherSlot = PitchingSlot;
    card->BatterSlot = BattingSlot;
    card->PitcherOrder = ByteToOrder(PitchingOrder);
    card->BatterOrder = ByteToOrder(BattingOrder);
    card->Level = Level;
    if (Uid > 0)
        card->Uid = Uid;
    if (DetailValue >= 0)
    {
        card->RebuildDetail();
        if (card->Detail != nullptr)
            card->Detail->Number = DetailValue;
    }
    // A stat line holds fewer counters than a transfer record carries: the
    // ones it has no place for are left out rather than losing the card.
    for (const auto& [key, values] : CounterSets)
    {
        PlayerStatLine* line = card->AddStatLine(key);
        for (int32_t i = 0; i < kCounters && i < PlayerStatLine::kStatCount; ++i)
            line->SetStatChecked(i, values[static_cast<size_t>(i)]);
    }
    return card;
}

sys::Ref<PlayerEntryRecord> PlayerEntryRecord::FromCard(const PlayerCard& card)
{
    sys::Ref<PlayerEntryRecord> record = sys::New<PlayerEntryRecord>();
    record->Uid = card.get_Uid();
    record->TemplateId = card.get_TemplateId();
    record->Level = card.Level;
    record->BattingSlot = card.BatterSlot;
    record->BattingOrder = card.BatterOrder;
    record->PitchingSlot = card.PitcherSlot;
    record->PitchingOrder = card.PitcherOrder;
    record->CardValue = card.CarryValue;
    record->Fatigue = card.Fatigue;
    Counters& counters = record->CounterSets[3];
    counters.fill(0);
    if (const PlayerStatLine* line = card.GetStatLine(3))
        for (int32_t i = 0; i < PlayerStatLine::kStatCount; ++i)
            counters[static_cast<size_t>(i)] = line->GetStatOrZero(i);
    return record;
}

int32_t InningRunList::get_Total() const
{
    int32_t total = 0;
    for (const ShortPair& pair : Pairs)
        total += pair.second;
    return total;
}
} // namespace game
