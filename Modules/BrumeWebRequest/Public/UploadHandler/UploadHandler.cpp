#include "Modules/BrumeWebRequest/Public/UploadHandler/UploadHandler.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

UploadHandlerRaw* UploadHandlerRaw::Create(const void* bytes, size_t length, ScriptingObjectPtr wrapper)
{
    UploadHandlerRaw* handler = BRUME_NEW(UploadHandlerRaw, kMemWebRequest)();
    if (bytes != nullptr && length != 0)
    {
        handler->m_Data.resize_uninitialized(length);
        std::memcpy(handler->m_Data.data(), bytes, length);
    }
    if (wrapper != nullptr)
        handler->SetScriptObject(wrapper);
    return handler;
}

uint32_t UploadHandlerRaw::Read(void* destination, uint32_t elementSize, uint32_t count)
{
    const uint64_t length = m_Data.size();
    if (length == 0)
        return UINT32_MAX;
    if (m_Position >= length)
        return 0;
    const uint64_t wanted = uint64_t(elementSize) * count;
    const uint32_t copied = uint32_t(std::min(wanted, length - m_Position));
    std::memcpy(destination, m_Data.data() + m_Position, copied);
    m_Position += copied;
    return copied;
}

const uint8_t* UploadHandlerRaw::Peek(uint32_t* length)
{
    if (!m_Data.empty() && m_Position < m_Data.size())
    {
        *length = uint32_t(std::min<uint64_t>(m_Data.size() - m_Position, *length));
        return m_Data.data() + m_Position;
    }
    *length = 0;
    return nullptr;
}

uint64_t UploadHandlerRaw::GetRemaining()
{
    return m_Position > m_Data.size() ? 0 : m_Data.size() - m_Position;
}

float UploadHandlerRaw::GetProgress()
{
    if (m_Data.empty())
        return 1.0f;
    return float(double(m_Position) / double(m_Data.size()));
}
