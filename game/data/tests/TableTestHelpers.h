#pragma once
// Small helpers of the master-table tests (beside MasterDataFolder.h).
#include <functional>
#include <string>
#include <vector>

#include "game/core/base/GameLog.h"
#include "game/data/tests/MasterDataFolder.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace gametest
{
// The log's texts at one level (0: every level), oldest first.
inline std::vector<std::string> LogTexts(int32_t level = 0)
{
    std::vector<std::string> texts;
    for (const LogLine& line : GameLogLines())
        if (level == 0 || line.level == level)
            texts.push_back(line.text);
    return texts;
}

inline std::vector<std::string> ErrorTexts()
{
    return LogTexts(game::kGameLogError);
}

// "" when the call raises nothing; else the raised class and message.
inline std::string Raised(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const sys::ScriptException& e)
    {
        return game::ExceptionText(e.Get()).c_str();
    }
    return "";
}

// `count` copies of `line`, each ending the line.
inline std::string RepeatLines(int count, const std::string& line)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += line + "\n";
    return text;
}
} // namespace gametest
