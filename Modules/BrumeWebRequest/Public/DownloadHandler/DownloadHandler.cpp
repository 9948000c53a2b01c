#include "Modules/BrumeWebRequest/Public/DownloadHandler/DownloadHandler.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "Modules/BrumeWebRequest/Public/WebRequestHelpers.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Utilities/StartupClock.h"

DownloadHandler::DownloadHandler() : m_ContentType(kMemWebRequest)
{
}

DownloadHandler::~DownloadHandler() = default;

int32_t DownloadHandler::OnStart()
{
    m_StartTime = StartupClockSeconds();
    return kWebErrorOK;
}

void DownloadHandler::OnReceiveResponseHeaders(const HeaderHelper& headers)
{
    if (const WebHeader* type = headers.FindHeader("Content-Type"))
        m_ContentType.assign(type->value);
    if (const WebHeader* length = headers.FindHeader("Content-Length"))
    {
        uint64_t value = 0;
        // A number past 64 bits leaves the length unknown.
        if (ParseContentLength(length->value.c_str(), length->value.size(), &value))
        {
            m_ContentLength = value;
            m_ContentLengthKnown.store(1, std::memory_order_release);
        }
    }
}

double DownloadHandler::GetRemainingTime()
{
    const double received = double(int32_t(m_Received));
    const double length = double(int32_t(GetDataLength()));
    const double elapsed = std::max(StartupClockSeconds() - m_StartTime, 0.1);
    const double rate = received / elapsed;
    return std::max(length - received, 0.0) / rate;
}

DownloadHandlerBuffer* DownloadHandlerBuffer::Create(ScriptingObjectPtr wrapper)
{
    DownloadHandlerBuffer* handler = BRUME_NEW(DownloadHandlerBuffer, kMemWebRequest)();
    if (wrapper != nullptr)
        handler->SetScriptObject(wrapper);
    return handler;
}

void DownloadHandlerBuffer::OnReceiveContentLength(uint64_t length)
{
    if (length == 0)
        return;
    m_AnnouncedLength = length;
    m_Data.reserve(size_t(std::min(length, kMaxReservation)));
}

uint32_t DownloadHandlerBuffer::OnReceiveData(const void* bytes, uint32_t length)
{
    if (length == 0)
        return 0;
    const size_t size = m_Data.size();
    m_Data.resize_uninitialized(size + length);
    std::memcpy(m_Data.data() + size, bytes, length);
    m_Received += length;
    return length;
}

float DownloadHandlerBuffer::GetProgress()
{
    if (m_Complete)
        return 1.0f;
    // Measured against the announced length, not what was reserved.
    const uint64_t whole = m_AnnouncedLength != 0 ? m_AnnouncedLength : m_Data.capacity();
    if (whole == 0)
        return 0.0f;
    return std::min(float(double(m_Data.size()) / double(whole)), 1.0f);
}
