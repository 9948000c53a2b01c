#include "serialize/StreamReadTransfer.h"

#include "serialize/StreamingInfo.h"

bool StreamReadTransfer::CheckCountAgainstRange(int64_t count, uint32_t minimumSize)
{
    if (m_Reader.HasFailed())
        return count == 0;
    // A negative count can never fit; the check logs and fails the reader.
    uint64_t needed = count < 0 ? ~uint64_t(0) : uint64_t(count) * minimumSize;
    m_Reader.CheckBounds(m_Reader.GetPosition(), needed);
    return !m_Reader.HasFailed();
}

void StreamReadTransfer::TransferTypelessDataHeader(const char* /*name*/, uint32_t& length, uint32_t /*metaFlags*/)
{
    m_Reader.ReadValue(length);
    // Callers allocate the length before reading the content.
    if (!CheckCount(length, 1))
        length = 0;
}

void StreamReadTransfer::TransferTypelessDataContent(uint32_t length, void* destination)
{
    if (length == 0)
        return;
    if (destination != nullptr)
        m_Reader.Read(destination, length);
    else
        m_Reader.Skip(length);
    m_Reader.Align();
}

void StreamReadTransfer::TransferStreamingInfo(const char* /*name*/, StreamingInfo& info)
{
    m_Reader.ReadValue(info.offset);
    m_Reader.ReadValue(info.size);
    TransferSTLStyleArray(info.path, kStringArrayMetaFlags);
    m_Reader.Align();
}
