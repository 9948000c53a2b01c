#include "Runtime/File/File.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileAccessor.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"

namespace
{
constexpr int kBusyAttempts = 5;
constexpr double kBusyPauseSeconds = 0.2;
} // namespace

File::File() = default;

File::~File()
{
    Close();
}

bool File::Open(const FileEntry& entry, FileMode mode, uint32_t options)
{
    // The previous file goes without a message.
    if (m_Accessor != nullptr)
        m_Accessor->Close();
    Release();
    m_Position = 0;

    m_Entry = BRUME_NEW(FileEntry, kMemResource)(entry);
    m_Accessor = BRUME_NEW(FileAccessor, kMemResource)();
    int attempts = (options & FileOpenOptions::kRetryWhenBusy) ? kBusyAttempts : 1;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        if (attempt > 0)
            Thread::Sleep(kBusyPauseSeconds);
        if (m_Accessor->Open(*m_Entry, mode))
            return true;
        m_Accessor->Close();
    }
    Close();
    return false;
}

bool File::Open(const char* path, FileMode mode, uint32_t options)
{
    FileEntry entry(PathToAbsolutePath(path));
    return Open(entry, mode, options);
}

bool File::Close()
{
    bool ok = true;
    if (m_Accessor != nullptr && !m_Accessor->Close())
    {
        LOG_ERROR("Closing file %s", m_Entry->path);
        ok = false;
    }
    Release();
    return ok;
}

void File::Release()
{
    // A lock taken through the entry holds a file of its own.
    if (m_Entry != nullptr && m_Entry->IsOpen() && m_Entry->ioHandler != nullptr)
        m_Entry->ioHandler->Close(*m_Entry);
    BRUME_DELETE(m_Accessor, kMemResource);
    BRUME_DELETE(m_Entry, kMemResource);
    m_Accessor = nullptr;
    m_Entry = nullptr;
}

uint64_t File::Read(void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor == nullptr || !m_Accessor->Read(size, buffer, &bytesRead))
        return 0;
    m_Position += bytesRead;
    return bytesRead;
}

uint64_t File::ReadAt(uint64_t position, void* buffer, uint64_t size)
{
    uint64_t bytesRead = 0;
    if (m_Accessor == nullptr || !m_Accessor->ReadAt(position, size, buffer, &bytesRead))
        return 0;
    m_Position = position + bytesRead;
    return bytesRead;
}

bool File::Write(const void* buffer, uint64_t size)
{
    uint64_t written = 0;
    if (m_Accessor == nullptr)
        return false;
    bool ok = m_Accessor->Write(size, buffer, &written);
    m_Position += written;
    return ok && written == size;
}

bool File::Lock(LockKind kind)
{
    return m_Entry != nullptr && m_Entry->Lock(kind);
}

uint64_t File::GetLength()
{
    return m_Entry != nullptr ? m_Entry->Size() : 0;
}
