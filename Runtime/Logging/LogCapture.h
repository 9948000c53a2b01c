#pragma once

// Test helper (thread-safe): records every entry logged while it lives and keeps them off
// the console, so a test can assert on the exact message a failure logs.

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Mutex.h"

class LogCapture
{
public:
    struct Record
    {
        std::string message;
        uint32_t mode;
        LogType type;
        int32_t instanceID;
    };

    // echoToConsole keeps the normal console output as well.
    explicit LogCapture(bool echoToConsole = false);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Record>& Records() const { return m_Records; }
    std::vector<std::string> Messages() const;
    size_t Count() const { return m_Records.size(); }
    // Entries whose message equals `message`.
    size_t Count(const std::string& message) const;
    void Clear() { m_Records.clear(); }

private:
    static void OnLog(void* self, const LogEntry& entry, LogType type, bool mainThread);

    Mutex m_Mutex; // entries may come from other threads
    std::vector<Record> m_Records;
    LogPrintHook m_PreviousHook;
};
