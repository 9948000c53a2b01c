#include "Runtime/File/RingBufferMemoryFileData.h"

#include <atomic>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

RingBufferMemoryFileData::RingBufferMemoryFileData(MemLabelId label)
    : MemoryFileData(label), m_Completed(label), m_Free(label)
{
    m_BlockFreed.Create();
    m_DataAvailable.Create();
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    SetBlocking(false);
    BRUME_FREE(GetMemLabel(), m_Current);
    for (uint8_t* block : m_Completed)
        BRUME_FREE(GetMemLabel(), block);
    for (uint8_t* block : m_Free)
        BRUME_FREE(GetMemLabel(), block);
    m_BlockFreed.Destroy();
    m_DataAvailable.Destroy();
}

bool RingBufferMemoryFileData::LockData(void** out)
{
    *out = nullptr;
    return false;
}

uint8_t* RingBufferMemoryFileData::TakeBlock()
{
    for (;;)
    {
        {
            Mutex::AutoLock lock(m_FreeMutex);
            if (!m_Free.empty())
            {
                uint8_t* block = m_Free.back();
                m_Free.pop_back();
                return block;
            }
            if (m_Unlimited || m_AllocatedBlocks < m_MaxBlocks)
            {
                ++m_AllocatedBlocks;
                return static_cast<uint8_t*>(BRUME_MALLOC(GetMemLabel(), size_t(kBlockSize)));
            }
            if (!__atomic_load_n(&m_Blocking, __ATOMIC_ACQUIRE))
                return nullptr;
        }
        m_BlockFreed.Wait();
    }
}

uint64_t RingBufferMemoryFileData::WriteData(uint64_t, uint64_t size, const void* source)
{
    if (size == 0 || __atomic_load_n(&m_EndOfInput, __ATOMIC_ACQUIRE))
        return 0;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint64_t done = 0;
    while (done < size)
    {
        if (m_Current == nullptr)
        {
            m_Current = TakeBlock();
            m_Fill = 0;
            if (m_Current == nullptr)
                break;
        }
        uint64_t piece = kBlockSize - m_Fill < size - done ? kBlockSize - m_Fill : size - done;
        memcpy(m_Current + m_Fill, in + done, size_t(piece));
        m_Fill += piece;
        done += piece;
        if (m_Fill == kBlockSize)
        {
            {
                Mutex::AutoLock lock(m_CompletedMutex);
                m_Completed.push_back(m_Current);
                m_Available += kBlockSize;
            }
            m_Current = nullptr;
            m_Fill = 0;
            m_DataAvailable.Signal();
        }
    }
    return done;
}

uint64_t RingBufferMemoryFileData::ReadData(uint64_t position, uint64_t size, void* destination)
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint64_t done = 0;
    for (;;)
    {
        bool ended;
        {
            Mutex::AutoLock lock(m_CompletedMutex);
            if (position < m_Base)
                return done;
            while (done < size)
            {
                uint64_t offset = position + done - m_Base;
                if (offset >= m_Available)
                    break;
                uint64_t block = offset / kBlockSize;
                uint64_t inBlock = offset % kBlockSize;
                uint64_t piece = kBlockSize - inBlock;
                if (piece > m_Available - offset)
                    piece = m_Available - offset;
                if (piece > size - done)
                    piece = size - done;
                memcpy(out + done, m_Completed[block] + inBlock, size_t(piece));
                done += piece;
            }
            ended = __atomic_load_n(&m_EndOfInput, __ATOMIC_ACQUIRE);
        }
        if (done == size || ended || !__atomic_load_n(&m_Blocking, __ATOMIC_ACQUIRE))
            return done;
        m_DataAvailable.Wait();
    }
}

uint64_t RingBufferMemoryFileData::DataSize()
{
    Mutex::AutoLock lock(m_CompletedMutex);
    return m_Base + m_Available;
}

void RingBufferMemoryFileData::ReleaseUpTo(uint64_t position)
{
    uint64_t released = 0;
    {
        Mutex::AutoLock lock(m_CompletedMutex);
        while (!m_Completed.empty() && m_Available >= kBlockSize && m_Base + kBlockSize <= position)
        {
            uint8_t* block = m_Completed.front();
            m_Completed.erase(m_Completed.begin());
            m_Base += kBlockSize;
            m_Available -= kBlockSize;
            Mutex::AutoLock freeLock(m_FreeMutex);
            m_Free.push_back(block);
            ++released;
        }
    }
    if (released > 0)
        m_BlockFreed.Signal();
}

void RingBufferMemoryFileData::EndOfInput()
{
    {
        Mutex::AutoLock lock(m_CompletedMutex);
        if (m_Current != nullptr && m_Fill > 0)
        {
            m_Completed.push_back(m_Current);
            m_Available += m_Fill;
            m_Current = nullptr;
            m_Fill = 0;
        }
        __atomic_store_n(&m_EndOfInput, true, __ATOMIC_RELEASE);
    }
    m_DataAvailable.Signal();
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    {
        // Taken so a waiter cannot miss the change between its check and its wait.
        Mutex::AutoLock lock(m_FreeMutex);
        __atomic_store_n(&m_Blocking, blocking, __ATOMIC_RELEASE);
    }
    if (!blocking)
    {
        m_BlockFreed.Signal();
        m_DataAvailable.Signal();
    }
}

void RingBufferMemoryFileData::SetUnlimited(bool unlimited)
{
    Mutex::AutoLock lock(m_FreeMutex);
    m_Unlimited = unlimited;
}

void RingBufferMemoryFileData::RaiseMaxBlocks(uint64_t maxBlocks)
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (maxBlocks > m_MaxBlocks)
        m_MaxBlocks = maxBlocks;
}
