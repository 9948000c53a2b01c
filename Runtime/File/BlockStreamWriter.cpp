#include "Runtime/File/BlockStreamWriter.h"

#include "Runtime/File/CacheWriterBase.h"

void BlockStreamWriter::InitWrite(CacheWriterBase& cache)
{
    m_Cache = &cache;
    m_BlockSize = cache.GetBlockSize();
    m_Block = 0;
    cache.AcquireBlock(0, &m_BlockStart, &m_BlockEnd);
    m_Cursor = m_BlockStart;
}

uint64_t BlockStreamWriter::GetPosition() const
{
    return uint64_t(m_Cursor - m_BlockStart) + uint64_t(m_Block) * m_BlockSize;
}

void BlockStreamWriter::SetWritePosition(uint64_t position)
{
    int64_t block = int64_t(position / m_BlockSize);
    if (block != m_Block)
    {
        m_Cache->ReleaseBlock(size_t(m_Block));
        m_Block = block;
        m_Cache->AcquireBlock(size_t(block), &m_BlockStart, &m_BlockEnd);
    }
    m_Cursor = m_BlockStart + (position - uint64_t(block) * m_BlockSize);
}

void BlockStreamWriter::WriteSlow(const void* source, size_t length)
{
    uint64_t position = GetPosition();
    size_t here = size_t(m_BlockEnd - m_Cursor);
    if (here > length)
        here = length;
    memcpy(m_Cursor, source, here);
    SetWritePosition(position + length);
    memcpy(m_BlockStart, static_cast<const uint8_t*>(source) + here, length - here);
}

void BlockStreamWriter::WriteInPieces(const void* source, size_t length)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (length > 0)
    {
        size_t piece = length < m_BlockSize ? length : size_t(m_BlockSize);
        WriteSlow(in, piece);
        in += piece;
        length -= piece;
    }
}

void BlockStreamWriter::Align()
{
    static const uint8_t kZero = 0;
    while ((m_Cursor - m_BlockStart) % 4 != 0)
    {
        if (m_Cursor + 1 < m_BlockEnd)
            *m_Cursor++ = 0;
        else
            WriteSlow(&kZero, 1);
    }
}

bool BlockStreamWriter::EndWrite()
{
    uint64_t position = GetPosition();
    m_Cache->ReleaseBlock(size_t(m_Block));
    m_Block = -1;
    return m_Cache->FinishWriting(position);
}
