#include "Runtime/File/BlockStreamReader.h"

#include "Runtime/File/CacheReaderBase.h"
#include "Runtime/Logging/LogAssert.h"

void BlockStreamReader::Reset()
{
    *this = BlockStreamReader();
}

void BlockStreamReader::Fail()
{
    m_Failed = true;
    // The fast path must not hand out bytes any more: an empty window at a
    // cursor inside the current block (a block acquired after the failure
    // leaves the old cursor outside it).
    if (m_Cursor < m_BlockStart || m_Cursor > m_BlockEnd)
        m_Cursor = m_BlockStart;
    m_BlockEnd = m_Cursor;
}

void BlockStreamReader::AcquireBlock(size_t block)
{
    if (m_Block >= 0)
        m_Cache->ReleaseBlock(size_t(m_Block));
    m_Block = int64_t(block);
    m_Cache->AcquireBlock(block, &m_BlockStart, &m_AcquiredEnd);
    ClampBlockEnd(block);
}

void BlockStreamReader::ClampBlockEnd(size_t block)
{
    // Every block ends at the range end, wherever the range ends.
    m_BlockEnd = m_AcquiredEnd;
    uint64_t blockBegin = uint64_t(block) * m_BlockSize;
    if (m_RangeEnd >= blockBegin && m_RangeEnd - blockBegin < uint64_t(m_BlockEnd - m_BlockStart))
        m_BlockEnd = m_BlockStart + (m_RangeEnd - blockBegin);
    else if (m_RangeEnd < blockBegin)
        m_BlockEnd = m_BlockStart;
}

void BlockStreamReader::InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size)
{
    // A block kept from a read of another cache is of no use here.
    if (m_Block >= 0 && m_Cache != &cache)
        ReleaseKeptBlock();
    // A kept block comes from this cache, whose block size does not change.
    if (m_Block < 0)
        m_BlockSize = cache.GetBlockSize();
    m_Cache = &cache;
    m_SourceLength = cache.GetLength();
    m_RangeStart = position;
    if (__builtin_add_overflow(position, size, &m_RangeEnd))
    {
        // A range that wraps cannot be read; reads yield zeros.
        ReleaseKeptBlock();
        m_RangeEnd = position;
        m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
        CheckBounds(position, size);
        return;
    }
    // A kept block mostly holds the start (no division); otherwise one
    // division for the block, shared by the acquire and the cursor.
    const uint64_t keptBegin = uint64_t(m_Block) * m_BlockSize;
    size_t block;
    if (m_Block >= 0 && position >= keptBegin && position - keptBegin < m_BlockSize)
    {
        block = size_t(m_Block);
        ClampBlockEnd(block);
    }
    else
    {
        block = size_t(position / m_BlockSize);
        AcquireBlock(block);
    }
    CheckBounds(position, 0);
    if (m_Failed)
    {
        Fail();
        return;
    }
    PlaceCursor(position, block);
}

void BlockStreamReader::ReportOutOfBounds()
{
    core::string source = m_Cache != nullptr ? m_Cache->GetSourceName() : core::string("none");
    LOG_ERROR("The file '%s' is corrupted! Remove it and launch brume again!\n[Position out of bounds!]", source.c_str());
    Fail();
}

void BlockStreamReader::SetPosition(uint64_t position)
{
    CheckBounds(position, 0);
    if (m_Failed)
    {
        Fail();
        return;
    }
    PlaceCursor(position, size_t(position / m_BlockSize));
}

void BlockStreamReader::PlaceCursor(uint64_t position, size_t block)
{
    if (int64_t(block) != m_Block)
        AcquireBlock(block);
    uint64_t offset = position - uint64_t(block) * m_BlockSize;
    // A block that came back short (the file changed under the reader) is
    // not read past.
    if (offset > uint64_t(m_BlockEnd - m_BlockStart))
    {
        m_Cursor = m_BlockEnd;
        Fail();
        return;
    }
    m_Cursor = m_BlockStart + offset;
}

void BlockStreamReader::ReadSlow(void* destination, size_t length)
{
    uint64_t position = GetPosition();
    CheckBounds(position, length);
    if (!m_Failed)
        SetPosition(position);
    if (m_Failed)
    {
        memset(destination, 0, length);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t here = size_t(m_BlockEnd - m_Cursor);
    if (here >= length)
    {
        memcpy(out, m_Cursor, length);
        m_Cursor += length;
        return;
    }
    memcpy(out, m_Cursor, here);
    SetPosition(position + length);
    // The rest lies at the start of the next block, which must hold it.
    size_t rest = length - here;
    if (m_Failed || uint64_t(m_Cursor - m_BlockStart) != rest)
    {
        Fail();
        memset(destination, 0, length);
        return;
    }
    memcpy(out + here, m_BlockStart, rest);
}

void BlockStreamReader::ReadBeyondBlock(void* destination, size_t length)
{
    uint64_t position = GetPosition();
    CheckBounds(position, length);
    if (m_Failed)
    {
        memset(destination, 0, length);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    // The rest of the current block.
    if (position % m_BlockSize != 0)
    {
        SetPosition(position);
        size_t here = m_Cursor <= m_BlockEnd ? size_t(m_BlockEnd - m_Cursor) : 0;
        if (here > length)
            here = length;
        memcpy(out, m_Cursor, here);
        m_Cursor += here;
        done = here;
    }
    // Whole blocks straight from the source.
    uint64_t at = position + done;
    uint64_t limit = m_Cache->GetLength() < at + (length - done) ? m_Cache->GetLength() : at + (length - done);
    uint64_t wholeBlocks = limit > at ? (limit - at) / m_BlockSize : 0;
    if (wholeBlocks > 0 && at % m_BlockSize == 0)
    {
        uint64_t bytes = wholeBlocks * m_BlockSize;
        if (!m_Cache->ReadDirect(out + done, at, bytes))
        {
            Fail();
            memset(destination, 0, length);
            return;
        }
        done += size_t(bytes);
        SetPosition(at + bytes);
    }
    // The remainder, one block at a time.
    while (done < length && !m_Failed)
    {
        size_t piece = length - done < m_BlockSize ? length - done : size_t(m_BlockSize);
        ReadSlow(out + done, piece);
        done += piece;
    }
    if (m_Failed)
        memset(destination, 0, length);
}

void BlockStreamReader::SkipBeyondBlock(uint64_t count)
{
    uint64_t position = GetPosition();
    uint64_t target;
    if (__builtin_add_overflow(position, count, &target))
    {
        CheckBounds(position, count);
        return;
    }
    SetPosition(target);
}

uint64_t BlockStreamReader::EndRead()
{
    uint64_t position = GetPosition();
    CheckBounds(position, 0);
    if (m_Block >= 0 && m_Cache != nullptr)
        m_Cache->ReleaseBlock(size_t(m_Block));
    m_Block = -1;
    m_Cursor = m_BlockStart = m_BlockEnd = nullptr;
    return position;
}

void BlockStreamReader::ReleaseKeptBlock()
{
    if (m_Block >= 0 && m_Cache != nullptr)
        m_Cache->ReleaseBlock(size_t(m_Block));
    m_Block = -1;
    m_Cursor = m_BlockStart = m_BlockEnd = m_AcquiredEnd = nullptr;
}
