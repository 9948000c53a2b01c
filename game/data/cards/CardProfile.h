#pragma once
// What the player screens show of a card's template: its keys, reference,
// position, season and the template's 22 numbers (0 without a number row).
#include <array>
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"

namespace game
{
class PlayerCard;

class CardProfile : public sys::Object
{
public:
    explicit CardProfile(const PlayerCard& card);

    int32_t Uid = 0;
    int32_t TemplateId = 0;
    int32_t RefValue = 0;
    int32_t Position = 0;
    int32_t SeasonYear = 0;
    std::array<float, 22> Numbers = {};
};
} // namespace game
