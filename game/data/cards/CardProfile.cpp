#include "game/data/cards/CardProfile.h"

#include "game/data/CardTables.h"
#include "game/data/cards/PlayerCard.h"

namespace game
{
CardProfile::CardProfile(const PlayerCard& card)
    : Uid(card.Uid), TemplateId(card.get_TemplateId()), RefValue(card.get_TemplateRefId()), Position(card.get_Position()), SeasonYear(card.get_SeasonYear())
{
    if (card.Numbers != nullptr)
        Numbers = card.Numbers->numbers;
}
} // namespace game
