#include "Runtime/File/MemoryFileData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// position + size without wrapping; false when it would wrap.
bool EndOfRange(uint64_t position, uint64_t size, uint64_t* end)
{
    return !__builtin_add_overflow(position, size, end);
}
} // namespace

// ---------------------------------------------------------------- single block

SingleBlockMemoryFileData::SingleBlockMemoryFileData(MemLabelId label, void* buffer, uint64_t length, bool takeOwnership)
    : MemoryFileData(label)
{
    if (buffer != nullptr && length > 0)
    {
        m_Data = static_cast<uint8_t*>(buffer);
        m_Size = length;
        m_Capacity = length;
        m_Owned = takeOwnership;
    }
    else if (length > 0)
        Reserve(length);
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (m_Owned)
        BRUME_FREE(GetMemLabel(), m_Data);
}

bool SingleBlockMemoryFileData::Reserve(uint64_t capacity)
{
    if (capacity <= m_Capacity && m_Owned)
        return true;
    if (capacity > SIZE_MAX)
        return false;
    uint8_t* grown = static_cast<uint8_t*>(BRUME_MALLOC_NULL(GetMemLabel(), size_t(capacity), kDefaultMemoryAlignment));
    if (grown == nullptr)
        return false;
    if (m_Size > 0)
        memcpy(grown, m_Data, size_t(m_Size));
    if (m_Owned)
        BRUME_FREE(GetMemLabel(), m_Data);
    m_Data = grown;
    m_Capacity = capacity;
    m_Owned = true;
    return true;
}

bool SingleBlockMemoryFileData::LockData(void** out)
{
    m_Mutex.Lock();
    *out = m_Size > 0 ? m_Data : nullptr;
    return true;
}

void SingleBlockMemoryFileData::UnlockData(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::ReadData(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position > m_Size)
        return 0;
    uint64_t count = size < m_Size - position ? size : m_Size - position;
    if (count > 0)
        memcpy(destination, m_Data + position, size_t(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::WriteData(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t end;
    if (size == 0 || !EndOfRange(position, size, &end))
        return 0;
    if (!m_Owned)
    {
        // The caller's buffer: never reallocated, writes end at its capacity.
        if (position >= m_Capacity)
            return 0;
        if (end > m_Capacity)
            end = m_Capacity;
    }
    else if (end > m_Capacity)
    {
        uint64_t doubled = m_Capacity * 2;
        if (!Reserve(end > doubled ? end : doubled) && !Reserve(end))
            return 0;
    }
    // Bytes skipped by a write past the end read as zeros, not as old heap.
    if (position > m_Size)
        memset(m_Data + m_Size, 0, size_t(position - m_Size));
    uint64_t count = end - position;
    memcpy(m_Data + position, source, size_t(count));
    if (end > m_Size)
        m_Size = end;
    return count;
}

void SingleBlockMemoryFileData::SetDataSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (size > m_Capacity || (!m_Owned && size > m_Size))
    {
        if (!Reserve(size > m_Capacity ? size : m_Capacity))
            return;
    }
    if (size > m_Size)
        memset(m_Data + m_Size, 0, size_t(size - m_Size));
    m_Size = size;
}

uint64_t SingleBlockMemoryFileData::DataSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* copy = BRUME_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Size, true);
    if (m_Size > 0)
    {
        if (copy->m_Data == nullptr)
        {
            copy->Release();
            return nullptr;
        }
        memcpy(copy->m_Data, m_Data, size_t(m_Size));
        copy->m_Size = m_Size;
    }
    return copy;
}

// ---------------------------------------------------------------- multiple blocks

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(MemLabelId label, uint64_t blockSize)
    : MemoryFileData(label), m_BlockSize(blockSize > 0 ? blockSize : kDefaultBlockSize)
{
    ResizeTable(0);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    FreeBlocksFrom(0);
    BRUME_FREE(GetMemLabel(), m_Blocks);
}

bool MultiBlocksMemoryFileData::ResizeTable(uint64_t count)
{
    if (count > SIZE_MAX / sizeof(uint8_t*))
        return false;
    if (count > m_TableCapacity || m_Blocks == nullptr)
    {
        uint64_t capacity = m_TableCapacity == 0 ? 64 : m_TableCapacity;
        while (capacity < count)
            capacity *= 2;
        if (capacity > SIZE_MAX / sizeof(uint8_t*))
            capacity = count;
        void* grown = MemoryManagerReallocate(m_Blocks, size_t(capacity) * sizeof(uint8_t*), kDefaultMemoryAlignment,
                                              GetMemLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__);
        if (grown == nullptr)
            return false;
        m_Blocks = static_cast<uint8_t**>(grown);
        m_TableCapacity = capacity;
    }
    for (uint64_t i = m_BlockCount; i < count; ++i)
        m_Blocks[i] = nullptr;
    if (count < m_BlockCount)
        FreeBlocksFrom(count);
    m_BlockCount = count;
    return true;
}

void MultiBlocksMemoryFileData::FreeBlocksFrom(uint64_t first)
{
    for (uint64_t i = first; i < m_BlockCount; ++i)
    {
        BRUME_FREE(GetMemLabel(), m_Blocks[i]);
        m_Blocks[i] = nullptr;
    }
}

bool MultiBlocksMemoryFileData::LockData(void** out)
{
    m_Mutex.Lock();
    if (m_Size == 0)
        *out = nullptr;
    else if (m_Size <= m_BlockSize)
    {
        if (m_Blocks[0] == nullptr)
            m_Blocks[0] = static_cast<uint8_t*>(BRUME_CALLOC(GetMemLabel(), 1, size_t(m_BlockSize)));
        *out = m_Blocks[0];
    }
    else
    {
        void* copy = m_Size <= SIZE_MAX ? BRUME_MALLOC_NULL(GetMemLabel(), size_t(m_Size), kDefaultMemoryAlignment) : nullptr;
        if (copy == nullptr)
        {
            m_Mutex.Unlock();
            *out = nullptr;
            return false;
        }
        ReadData(0, m_Size, copy); // the mutex is recursive
        *out = copy;
    }
    return true;
}

void MultiBlocksMemoryFileData::UnlockData(void* data)
{
    if (data != nullptr && (m_BlockCount == 0 || data != m_Blocks[0]))
        BRUME_FREE(GetMemLabel(), data);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::ReadData(uint64_t position, uint64_t size, void* destination)
{
    Mutex::AutoLock lock(m_Mutex);
    if (position > m_Size)
        return 0;
    uint64_t count = size < m_Size - position ? size : m_Size - position;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    while (done < count)
    {
        uint64_t at = position + done;
        uint64_t block = at / m_BlockSize;
        uint64_t offset = at % m_BlockSize;
        uint64_t piece = m_BlockSize - offset < count - done ? m_BlockSize - offset : count - done;
        if (m_Blocks[block] != nullptr)
            memcpy(out + done, m_Blocks[block] + offset, size_t(piece));
        else
            memset(out + done, 0, size_t(piece));
        done += piece;
    }
    return count;
}

uint64_t MultiBlocksMemoryFileData::WriteData(uint64_t position, uint64_t size, const void* source)
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t end;
    if (size == 0 || !EndOfRange(position, size, &end))
        return 0;
    uint64_t needed = end / m_BlockSize + 1;
    if (needed > m_BlockCount && !ResizeTable(needed))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        uint64_t at = position + done;
        uint64_t block = at / m_BlockSize;
        uint64_t offset = at % m_BlockSize;
        uint64_t piece = m_BlockSize - offset < size - done ? m_BlockSize - offset : size - done;
        if (m_Blocks[block] == nullptr)
        {
            // Zeroed, so the parts of a block no write reached read as zeros.
            m_Blocks[block] = static_cast<uint8_t*>(MemoryManagerCallocWithLabel(
                1, size_t(m_BlockSize), kDefaultMemoryAlignment, GetMemLabel(), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
            if (m_Blocks[block] == nullptr)
                break;
        }
        memcpy(m_Blocks[block] + offset, in + done, size_t(piece));
        done += piece;
    }
    if (position + done > m_Size)
        m_Size = position + done;
    return done;
}

void MultiBlocksMemoryFileData::SetDataSize(uint64_t size)
{
    Mutex::AutoLock lock(m_Mutex);
    if (!ResizeTable(size / m_BlockSize + 1))
        return;
    // A shrink followed by a growth must not bring the cut bytes back.
    if (size < m_Size)
    {
        uint64_t block = size / m_BlockSize;
        uint64_t offset = size % m_BlockSize;
        if (m_Blocks[block] != nullptr)
            memset(m_Blocks[block] + offset, 0, size_t(m_BlockSize - offset));
    }
    m_Size = size;
}

uint64_t MultiBlocksMemoryFileData::DataSize()
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* MultiBlocksMemoryFileData::Clone()
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* copy = BRUME_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, m_BlockSize);
    if (!copy->ResizeTable(m_BlockCount))
    {
        copy->Release();
        return nullptr;
    }
    for (uint64_t i = 0; i < m_BlockCount; ++i)
    {
        if (m_Blocks[i] == nullptr)
            continue;
        copy->m_Blocks[i] = static_cast<uint8_t*>(BRUME_MALLOC_NULL(kMemFile, size_t(m_BlockSize), kDefaultMemoryAlignment));
        if (copy->m_Blocks[i] == nullptr)
        {
            copy->Release();
            return nullptr;
        }
        memcpy(copy->m_Blocks[i], m_Blocks[i], size_t(m_BlockSize));
    }
    copy->m_Size = m_Size;
    return copy;
}
