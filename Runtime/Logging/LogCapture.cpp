#include "Runtime/Logging/LogCapture.h"

#include "Runtime/Utilities/GlobalCallbacks.h"

namespace
{
bool SilentHook(LogType, const char*, va_list)
{
    return false;
}
} // namespace

LogCapture::LogCapture(bool echoToConsole) : m_PreviousHook(GetLogPrintHook())
{
    GetGlobalCallbacks().logMessage.Register(&LogCapture::OnLog, this);
    if (!echoToConsole)
        SetLogPrintHook(&SilentHook);
}

LogCapture::~LogCapture()
{
    GetGlobalCallbacks().logMessage.Unregister(&LogCapture::OnLog, this);
    SetLogPrintHook(m_PreviousHook);
}

void LogCapture::OnLog(void* self, const LogEntry& entry, LogType type, bool)
{
    LogCapture* capture = static_cast<LogCapture*>(self);
    Mutex::AutoLock lock(capture->m_Mutex);
    capture->m_Records.push_back({entry.message, entry.mode, type, entry.instanceID});
}

std::vector<std::string> LogCapture::Messages() const
{
    Mutex::AutoLock lock(m_Mutex);
    std::vector<std::string> messages;
    for (const Record& record : m_Records)
        messages.push_back(record.message);
    return messages;
}

size_t LogCapture::Count() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Records.size();
}

size_t LogCapture::Count(const std::string& message) const
{
    Mutex::AutoLock lock(m_Mutex);
    size_t count = 0;
    for (const Record& record : m_Records)
        count += record.message == message;
    return count;
}

void LogCapture::Clear()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Records.clear();
}
