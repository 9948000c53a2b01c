#pragma once

// The read cursor of serialized data. Values are copied straight out of the
// current block; only a value that crosses a block boundary, or a read that
// leaves the allowed range, takes the slow path. The first out-of-range read
// logs the file as corrupted, and from then on every read yields zeros; the
// caller learns of it by comparing EndRead's position with the expected end.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

class CacheReaderBase;
class ResourceImage;

// The resource images of the serialized file being read, for the transfer code.
struct ResourceImageGroup
{
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
};

class BlockStreamReader
{
public:
    BlockStreamReader() = default;

    // No cache, no block, not failed, no resource images.
    void Reset();
    // Reads of [position, position + size) through `cache` (borrowed).
    void InitRead(CacheReaderBase& cache, uint64_t position, uint64_t size);
    void SetPosition(uint64_t position);
    // The bounds check every slow path runs; a failure logs and sets the
    // failed state.
    void CheckBounds(uint64_t position, uint64_t length)
    {
        if (!m_Failed && !InBounds(position, length))
            ReportOutOfBounds();
    }
    // Raw data of any length.
    void Read(void* destination, size_t length)
    {
        if (FitsInBlock(length))
        {
            CopyBytes(static_cast<uint8_t*>(destination), m_Cursor, length);
            m_Cursor += length;
        }
        else
            ReadBeyondBlock(destination, length);
    }
    // A value of at most one block that does not fit in the current one.
    void ReadSlow(void* destination, size_t length);
    // A value through the fast path when it lies in the current block.
    template<typename T>
    void ReadValue(T& value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any stored byte other than 0 is true; copying it into a bool is undefined.
            uint8_t byte = 0;
            ReadValue(byte);
            value = byte != 0;
            return;
        }
        if (m_Cursor <= m_BlockEnd && size_t(m_BlockEnd - m_Cursor) >= sizeof(T))
        {
            memcpy(&value, m_Cursor, sizeof(T));
            m_Cursor += sizeof(T);
        }
        else
            ReadSlow(&value, sizeof(T));
    }
    // True when `length` more bytes lie in the current block (and so in the
    // range and the source): no bounds check is needed for them.
    bool FitsInBlock(uint64_t length) const { return m_Cursor <= m_BlockEnd && uint64_t(m_BlockEnd - m_Cursor) >= length; }
    void Skip(uint64_t count)
    {
        if (FitsInBlock(count))
            m_Cursor += count;
        else
            SkipBeyondBlock(count);
    }
    // Copies the `length` bytes that lie `ahead` bytes past the cursor without
    // moving it; false (nothing copied) unless they lie in the current block.
    bool Peek(uint64_t ahead, void* destination, size_t length) const
    {
        if (m_Failed || ahead > UINT64_MAX - length || !FitsInBlock(ahead + length))
            return false;
        memcpy(destination, m_Cursor + ahead, length);
        return true;
    }
    // To the next multiple of 4 relative to the block start (no bounds check).
    void Align()
    {
        const uint32_t offset = uint32_t(m_Cursor - m_BlockStart);
        m_Cursor = m_BlockStart + ((offset + 3) & ~uint32_t(3));
    }
    uint64_t GetPosition() const
    {
        if (m_Block < 0)
            return m_RangeStart;
        return uint64_t(m_Cursor - m_BlockStart) + uint64_t(m_Block) * m_BlockSize;
    }
    // Checks the position, releases the block; the position is returned.
    uint64_t EndRead();
    // EndRead, but a block that holds bytes stays acquired: a next InitRead
    // of the same cache that starts in it uses it without acquiring it again.
    // Nothing else may read through the cache while a block is kept (its
    // buffer could be reused for another block).
    uint64_t EndReadKeepingBlock()
    {
        // An empty block (its read failed) is read again by the next acquire.
        if (m_Block < 0 || m_AcquiredEnd == m_BlockStart)
            return EndRead();
        const uint64_t position = GetPosition();
        CheckBounds(position, 0);
        m_Cursor = m_BlockEnd = nullptr;
        return position;
    }
    // Takes the block `other` kept; this reader holds none.
    void TakeKeptBlock(BlockStreamReader& other)
    {
        if (other.m_Block < 0)
            return;
        m_Cache = other.m_Cache;
        m_Block = other.m_Block;
        m_BlockStart = other.m_BlockStart;
        m_AcquiredEnd = other.m_AcquiredEnd;
        m_BlockSize = other.m_BlockSize;
        other.m_Block = -1;
    }
    // Releases a kept block, if any.
    void ReleaseKeptBlock();

    bool HasFailed() const { return m_Failed; }
    void SetResourceImages(const ResourceImageGroup& images) { m_ResourceImages = images; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }

private:
    // Acquires `block` (releasing the current one) and clamps its end to the
    // range end.
    void AcquireBlock(size_t block);
    // The end of the acquired block clamped to the range end.
    void ClampBlockEnd(size_t block);
    // SetPosition once `position` passed the bounds check; `block` holds it.
    void PlaceCursor(uint64_t position, size_t block);
    // Short copies (strings, small arrays) without a library call.
    static void CopyBytes(uint8_t* destination, const uint8_t* source, size_t length)
    {
        if (length > 16)
            memcpy(destination, source, length);
        else if (length >= 8)
        {
            memcpy(destination, source, 8);
            memcpy(destination + length - 8, source + length - 8, 8);
        }
        else if (length >= 4)
        {
            memcpy(destination, source, 4);
            memcpy(destination + length - 4, source + length - 4, 4);
        }
        else
        {
            for (size_t i = 0; i < length; ++i)
                destination[i] = source[i];
        }
    }
    // Read's path for data that does not lie in the current block.
    void ReadBeyondBlock(void* destination, size_t length);
    void SkipBeyondBlock(uint64_t count);
    void Fail();
    bool InBounds(uint64_t position, uint64_t length) const
    {
        uint64_t end;
        return !__builtin_add_overflow(position, length, &end) && m_Cache != nullptr && end <= m_SourceLength &&
               end <= m_RangeEnd && position >= m_RangeStart;
    }
    // Logs the corrupted file and fails.
    void ReportOutOfBounds();

    uint8_t* m_Cursor = nullptr;
    uint8_t* m_BlockStart = nullptr;
    uint8_t* m_BlockEnd = nullptr;
    uint8_t* m_AcquiredEnd = nullptr; // the block's end as the cache gave it
    CacheReaderBase* m_Cache = nullptr;
    uint64_t m_SourceLength = 0; // the cache's length, taken by InitRead
    int64_t m_Block = -1; // -1: none acquired
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_Failed = false;
    ResourceImageGroup m_ResourceImages;
};
