#include "serialize/StreamWriteTransfer.h"

#include "serialize/StreamingInfo.h"

void StreamWriteTransfer::TransferTypelessDataHeader(const char* /*name*/, uint32_t& length, uint32_t /*metaFlags*/)
{
    m_Writer.Write(&length, sizeof(length));
}

void StreamWriteTransfer::TransferTypelessDataContent(uint32_t length, void* data)
{
    if (length > 0)
        m_Writer.Write(data, length);
    m_Writer.Align();
}

void StreamWriteTransfer::TransferStreamingInfo(const char* /*name*/, StreamingInfo& info)
{
    m_Writer.Write(&info.offset, sizeof(info.offset));
    m_Writer.Write(&info.size, sizeof(info.size));
    TransferSTLStyleArray(info.path, kStringArrayMetaFlags);
    m_Writer.Align();
}
