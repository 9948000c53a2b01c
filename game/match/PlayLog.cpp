#include "game/match/PlayLog.h"

#include "game/data/cards/PlayerCard.h"
#include "game/match/MatchPlayer.h"
#include "game/match/MatchSituation.h"
#include "game/match/MatchState.h"
#include "game/core/generic/List.h"

namespace game
{
void PlayLog::Add(int32_t code, MatchPlayer* player, int32_t value)
{
    MatchState* match = MatchState::get_Current();
    if (match == nullptr || match->get_PlayLog() == nullptr || match->get_Situation() == nullptr || player == nullptr)
        RaiseNullReference();
    std::vector<PlayLogEntry>& log = match->get_PlayLog()->Current(match->get_Mode());
    const MatchSituation& situation = *match->get_Situation();
    PlayLogEntry entry;
    entry.sequence = log.empty() ? 1 : log.back().sequence + 1;
    entry.inning = situation.get_Inning();
    entry.bottom = situation.get_IsBottomHalf();
    entry.templateId = player->GetTemplateId();
    entry.code = code;
    if (const PlayerCard* card = player->get_Card())
    {
        entry.cardUid = card->get_Uid();
        entry.cardGroup = card->get_TemplateGroupId();
    }
    entry.value = value;
    log.push_back(entry);
}

const PlayLogEntry* PlayLog::FindLast(int32_t templateId, bool bottom)
{
    MatchState* match = MatchState::get_Current();
    if (match == nullptr || match->get_PlayLog() == nullptr || match->get_Situation() == nullptr)
        return nullptr;
    const int32_t inning = match->get_Situation()->get_Inning();
    const std::vector<PlayLogEntry>& log = match->get_PlayLog()->Current(match->get_Mode());
    for (auto it = log.rbegin(); it != log.rend(); ++it)
        if (it->templateId == templateId && it->bottom == bottom && it->inning == inning)
            return &*it;
    return nullptr;
}
} // namespace game
