#include "Runtime/Utilities/LogMessageOnce.h"

#include <cstring>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
struct LogOnceKey
{
    core::string message;
    int32_t mode;
    int32_t instanceID;
};

// Ordered by instance id, then mode, then the text byte-wise.
int Compare(const LogOnceKey& key, const char* message, int32_t mode, int32_t instanceID)
{
    if (key.instanceID != instanceID)
        return key.instanceID < instanceID ? -1 : 1;
    if (key.mode != mode)
        return key.mode < mode ? -1 : 1;
    return strcmp(key.message.c_str(), message);
}

struct LogOnceKeySet
{
    dynamic_array<LogOnceKey> keys{kMemUtility};

    // Inserts the key unless present; true when it was new.
    bool Insert(const char* message, int32_t mode, int32_t instanceID)
    {
        size_t low = 0;
        size_t high = keys.size();
        while (low < high)
        {
            const size_t middle = (low + high) / 2;
            const int order = Compare(keys[middle], message, mode, instanceID);
            if (order == 0)
                return false;
            if (order < 0)
                low = middle + 1;
            else
                high = middle;
        }
        keys.insert(keys.begin() + low, LogOnceKey{core::string(message, kMemUtility), mode, instanceID});
        return true;
    }
};

LazyStatic<LogOnceKeySet> g_LogOnceKeys(kMemUtility, "Log System", "LogMessages");
} // namespace

void LogMessageOnce(const char* message, uint32_t mode, int32_t instanceID)
{
    LogOnceKeySet* keys = g_LogOnceKeys.GetIfExists();
    if (keys != nullptr && !keys->Insert(message, int32_t(mode), instanceID))
        return;
    LogEntry entry;
    entry.message = message;
    entry.mode = mode;
    entry.instanceID = instanceID;
    LogSubmitEntry(entry);
}

void ClearLogMessageOnce()
{
    if (LogOnceKeySet* keys = g_LogOnceKeys.GetIfExists())
        keys->keys.clear();
}
