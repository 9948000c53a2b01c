#include "Runtime/File/FileCacherRead.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"

FileCacherRead::FileCacherRead(MemLabelId label, const char* path, uint64_t blockSize, bool prefetch)
    : m_MemLabel(label), m_CacheBlockSize(blockSize), m_Path(PathToAbsolutePath(path)), m_Prefetch(prefetch)
{
    m_FileSize = GetFileLength(m_Path.c_str());
    for (Slot& slot : m_Slots)
    {
        slot.buffer = static_cast<uint8_t*>(BRUME_MALLOC(m_MemLabel, size_t(m_CacheBlockSize)));
        slot.request.path = m_Path;
    }
    m_DirectRequest.path = m_Path;
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
    {
        AsyncReadWaitDone(slot.request);
        BRUME_FREE(m_MemLabel, slot.buffer);
    }
    AsyncReadCloseCachedFile(m_Path.c_str());
}

bool FileCacherRead::PrepareRequest(Slot& slot, size_t block)
{
    uint64_t offset = uint64_t(block) * m_CacheBlockSize;
    slot.request.buffer = slot.buffer;
    slot.request.offset = offset;
    if (offset >= m_FileSize || offset / m_CacheBlockSize != block)
    {
        slot.request.size = 0;
        return false;
    }
    uint64_t left = m_FileSize - offset;
    slot.request.size = left < m_CacheBlockSize ? left : m_CacheBlockSize;
    return true;
}

void FileCacherRead::AcquireBlock(size_t block, uint8_t** start, uint8_t** end)
{
    Slot* slot = nullptr;
    for (Slot& candidate : m_Slots)
    {
        if (candidate.block == int64_t(block))
            slot = &candidate;
    }
    if (slot == nullptr)
    {
        // The last slot with no read in flight; when both are busy, slot 0
        // once its read is done.
        if (!InProgress(m_Slots[1]))
            slot = &m_Slots[1];
        else if (!InProgress(m_Slots[0]))
            slot = &m_Slots[0];
        else
        {
            AsyncReadWaitDone(m_Slots[0].request);
            slot = &m_Slots[0];
        }
        slot->block = int64_t(block);
        if (PrepareRequest(*slot, block))
            AsyncReadSyncRequest(slot->request);
        else
            slot->request.status = AsyncReadCommand::kFailed;
    }

    if (InProgress(*slot))
        AsyncReadWaitDone(slot->request);
    slot->locked = true;
    *start = slot->buffer;
    if (slot->request.status == AsyncReadCommand::kDone)
        *end = slot->buffer + slot->request.size;
    else
    {
        // Nothing valid in the buffer: hand out nothing, and read again next time.
        *end = slot->buffer;
        slot->block = -1;
        slot->locked = false;
    }

    if (m_Prefetch)
    {
        Slot& other = slot == &m_Slots[0] ? m_Slots[1] : m_Slots[0];
        if (!InProgress(other) && other.block != int64_t(block) + 1 && !other.locked &&
            PrepareRequest(other, block + 1))
        {
            other.block = int64_t(block) + 1;
            AsyncReadRequest(other.request);
        }
    }
}

void FileCacherRead::ReleaseBlock(size_t block)
{
    for (Slot& slot : m_Slots)
    {
        if (slot.block == int64_t(block) && slot.locked)
        {
            slot.locked = false;
            return;
        }
    }
}

bool FileCacherRead::ReadDirect(void* destination, uint64_t position, uint64_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
    {
        LOG_ERROR("m_FileSize - position < size");
        return false;
    }
    m_DirectRequest.buffer = destination;
    m_DirectRequest.offset = position;
    m_DirectRequest.size = size;
    AsyncReadSyncRequest(m_DirectRequest);
    return m_DirectRequest.status == AsyncReadCommand::kDone;
}
