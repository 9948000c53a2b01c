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

    // Only once the threads that log have stopped; the others lock.
    const std::vector<Record>& Records() const { return m_Records; }
    std::vector<std::string> Messages() const;
    size_t Count() const;
    // Entries whose message equals `message`.
    size_t Count(const std::string& message) const;
    void Clear();

private:
    static void OnLog(void* self, const LogEntry& entry, LogType type, bool mainThread);

    mutable Mutex m_Mutex; // entries may come from other threads
    std::vector<Record> m_Records;
    LogPrintHook m_PreviousHook;
};
