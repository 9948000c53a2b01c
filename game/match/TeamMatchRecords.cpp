#include "game/match/TeamMatchRecords.h"

#include <algorithm>

#include "game/core/base/GameLog.h"
#include "game/core/generic/MathUtil.h"
#include "game/data/cards/PlayerCard.h"
#include "game/match/LineScore.h"
#include "game/match/PlayerMatchRecord.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
PlayerMatchRecord* TeamMatchRecords::CreateRecord(PlayerCard* card, bool withStreaks)
{
    if (card == nullptr)
        return nullptr;
    sys::Ref<PlayerMatchRecord> record = sys::New<PlayerMatchRecord>();
    if (!record->Init(this, *card, withStreaks))
    {
        GameLog::ErrorFormat("No match record for card {0} ({1}).",
                             {sys::Box<int32_t>(card->get_Uid()), sys::String::NewUTF8(card->get_Name().c_str())});
        return nullptr;
    }
    Records->Add(record);
    return record.Get();
}

PlayerMatchRecord* TeamMatchRecords::GetPitcher(int32_t order) const
{
    for (const sys::Ref<PlayerMatchRecord>& record : *Records)
        if (record->Pitching != nullptr && record->Pitching->AppearanceOrder != 0 &&
            record->Pitching->AppearanceOrder == order)
            return record.Get();
    return nullptr;
}

int32_t TeamMatchRecords::GetPitcherCount() const
{
    int32_t count = 0;
    for (const sys::Ref<PlayerMatchRecord>& record : *Records)
        if (record->Pitching != nullptr)
            count = std::max<int32_t>(count, record->Pitching->AppearanceOrder);
    return count;
}

void TeamMatchRecords::AddHits(int32_t n)
{
    if (Score != nullptr)
        Score->Hits = MathUtil::SaturatingAdd(Score->Hits, n);
}

void TeamMatchRecords::AddErrors(int32_t n)
{
    if (Score != nullptr)
        Score->Errors = MathUtil::SaturatingAdd(Score->Errors, n);
}

void TeamMatchRecords::AddWalks(int32_t n)
{
    if (Score != nullptr)
        Score->WalkTotal = MathUtil::SaturatingAdd(Score->WalkTotal, n);
}
} // namespace game
