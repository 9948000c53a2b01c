#include "game/data/ErrorTextTable.h"

namespace game
{
core::string ErrorTextTable::GetText(int32_t code)
{
    const auto& texts = get_Instance()->m_Texts;
    auto found = texts.find(code);
    return found != texts.end() ? found->second : core::string();
}
} // namespace game
