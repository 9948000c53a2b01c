#include "Runtime/Utilities/CommandLine.h"

#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
int g_ArgumentCount = 0;
const char* const* g_Arguments = nullptr;
bool g_BatchMode = false;
bool g_RunningTests = false;
bool g_Automated = false;

bool IsSwitch(const char* argument, const char* name)
{
    return argument[0] == '-' && StringCompareIgnoreCase(argument + 1, name) == 0;
}

bool IsValue(const char* argument)
{
    if (argument[0] == '\0')
        return false;
    return argument[0] != '-' || argument[1] == '\0' || (argument[1] >= '0' && argument[1] <= '9');
}
} // namespace

void InitCommandLine(int argc, const char* const* argv)
{
    g_ArgumentCount = argv != nullptr && argc > 0 ? argc : 0;
    g_Arguments = argv;
    g_BatchMode = HasArgument("batchmode");
    g_RunningTests = HasArgument("runTests") || HasArgument("runEditorTests");
    g_Automated = HasArgument("automated");

    if (HasArgument("stackTraceLogType"))
    {
        const core::string value = GetArgumentValue("stackTraceLogType");
        if (value == "None")
            SetStackTraceLogTypeAll(StackTraceLogType::None);
        else if (value == "ScriptOnly")
            SetStackTraceLogTypeAll(StackTraceLogType::ScriptOnly);
        else if (value == "Full")
            SetStackTraceLogTypeAll(StackTraceLogType::Full);
    }
    if (HasArgument("forceFullStacktrace"))
    {
        const dynamic_array<core::string> values = GetArgumentValues("forceFullStacktrace");
        for (const core::string& value : values)
            for (int type = 0; type < kLogTypeCount; ++type)
                if (value == LogTypeName(LogType(type)))
                    OverrideStackTraceLogType(LogType(type), int32_t(StackTraceLogType::Full));
    }
}

bool HasArgument(const char* name)
{
    for (int i = 0; i < g_ArgumentCount; ++i)
        if (g_Arguments[i] != nullptr && IsSwitch(g_Arguments[i], name))
            return true;
    return false;
}

dynamic_array<core::string> GetArgumentValues(const char* name)
{
    dynamic_array<core::string> values;
    for (int i = 0; i < g_ArgumentCount; ++i)
    {
        if (g_Arguments[i] == nullptr || !IsSwitch(g_Arguments[i], name))
            continue;
        for (int j = i + 1; j < g_ArgumentCount && g_Arguments[j] != nullptr && IsValue(g_Arguments[j]); ++j)
            values.push_back(core::string(g_Arguments[j]));
        break;
    }
    return values;
}

core::string GetArgumentValue(const char* name)
{
    const dynamic_array<core::string> values = GetArgumentValues(name);
    return values.empty() ? core::string() : values[0];
}

bool IsBatchMode()
{
    return g_BatchMode;
}

void SetBatchMode(bool batchMode)
{
    g_BatchMode = batchMode;
}

bool IsInteractiveRun()
{
    return !g_BatchMode && !g_Automated && !g_RunningTests;
}
