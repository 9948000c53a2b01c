#pragma once
// The user text of a server result code. Nothing reads its file yet, so it
// holds no rows and every code gives the empty text (its callers then fall
// back to their generic text).
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/hash_map.h"
#include "game/core/generic/Singleton.h"

namespace game
{
class ErrorTextTable : public Singleton<ErrorTextTable>
{
public:
    // The empty text for a code without a row; logs nothing.
    static core::string GetText(int32_t code);

private:
    core::hash_map<int32_t, core::string> m_Texts;
};
} // namespace game
