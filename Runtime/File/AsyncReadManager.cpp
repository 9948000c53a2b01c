#include "Runtime/File/AsyncReadManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

// --- open-file cache -------------------------------------------------------------

AsyncReadFileCache::AsyncReadFileCache() : m_UseCounter(0)
{
    for (int i = 0; i < kEntryCount; ++i)
    {
        m_Paths[i] = core::string(kMemFile);
        m_Stamps[i] = 0;
    }
}

File* AsyncReadFileCache::OpenCached(const char* path)
{
    ++m_UseCounter;
    for (int i = 0; i < kEntryCount; ++i)
        if (!m_Paths[i].empty() && m_Paths[i] == path)
        {
            m_Stamps[i] = m_UseCounter;
            return &m_Files[i];
        }
    // The least recently used entry; free ones have stamp 0 and go first.
    int victim = 0;
    for (int i = 1; i < kEntryCount; ++i)
        if (m_Stamps[i] < m_Stamps[victim])
            victim = i;
    if (m_Files[victim].IsOpen())
        m_Files[victim].Close();
    if (m_Files[victim].Open(path, FileMode::Read))
    {
        m_Stamps[victim] = m_UseCounter;
        m_Paths[victim] = path;
        return &m_Files[victim];
    }
    LOG_ERROR("Could not open file %s for read", path);
    m_Stamps[victim] = 0;
    m_Paths[victim].clear();
    return nullptr;
}

void AsyncReadFileCache::Close(const char* path)
{
    for (int i = 0; i < kEntryCount; ++i)
        if (!m_Paths[i].empty() && m_Paths[i] == path)
        {
            if (m_Files[i].IsOpen())
                m_Files[i].Close();
            m_Paths[i].clear();
            m_Stamps[i] = 0;
        }
}

void AsyncReadFileCache::CloseAll()
{
    for (int i = 0; i < kEntryCount; ++i)
        if (m_Files[i].IsOpen())
        {
            m_Files[i].Close();
            m_Paths[i].clear();
            m_Stamps[i] = 0;
        }
}

bool AsyncReadFileCache::IsOpen(const char* path) const
{
    for (int i = 0; i < kEntryCount; ++i)
        if (!m_Paths[i].empty() && m_Paths[i] == path)
            return true;
    return false;
}

// --- the manager -------------------------------------------------------------------

namespace
{
// True when exactly `size` bytes were read.
bool ReadThroughCache(AsyncReadFileCache& cache, Mutex& mutex, AsyncReadCommand& command)
{
    Mutex::AutoLock lock(mutex);
    File* file = cache.OpenCached(command.path.c_str());
    return file != nullptr && (command.size == 0 || file->ReadAt(command.offset, command.buffer, command.size) == command.size);
}

class ReadManager
{
public:
    ReadManager() : m_Queue(kMemFile)
    {
        m_Queue.reserve(16);
        m_Wake.Create();
        m_Thread.SetName("AsyncReadManager");
        m_Thread.Run(&ReadManager::ThreadMain, this);
    }

    // The worker ends once it is done with the commands it has taken.
    void RequestQuit()
    {
        m_Thread.SignalQuit();
        m_Wake.Signal();
    }

    ~ReadManager()
    {
        RequestQuit();
        m_Thread.WaitForExit(false);
        // Nobody will read them now: fail them, so no owner waits forever.
        dynamic_array<AsyncReadCommand*> left(kMemFile);
        {
            Mutex::AutoLock lock(m_QueueMutex);
            left.swap(m_Queue);
        }
        for (AsyncReadCommand* command : left)
            Complete(*command, AsyncReadCommand::kFailed);
        {
            Mutex::AutoLock lock(m_WorkerCacheMutex);
            m_WorkerCache.CloseAll();
        }
        {
            Mutex::AutoLock lock(m_SyncCacheMutex);
            m_SyncCache.CloseAll();
        }
        m_Wake.Destroy();
    }

    void Request(AsyncReadCommand& command)
    {
        {
            Mutex::AutoLock lock(m_QueueMutex);
            command.status = AsyncReadCommand::kQueued;
            m_Queue.push_back(&command);
        }
        m_Wake.Signal();
    }

    void WaitDone(AsyncReadCommand& command)
    {
        {
            Mutex::AutoLock lock(m_QueueMutex);
            if (command.status != AsyncReadCommand::kQueued)
                return;
            command.waiting = true;
        }
        command.doneSignal.Wait();
        command.waiting = false;
    }

    void SyncRequest(AsyncReadCommand& command)
    {
        const bool ok = ReadThroughCache(m_SyncCache, m_SyncCacheMutex, command);
        command.status = ok ? AsyncReadCommand::kDone : AsyncReadCommand::kFailed;
    }

    void CloseCachedFile(const char* path)
    {
        {
            Mutex::AutoLock lock(m_WorkerCacheMutex);
            m_WorkerCache.Close(path);
        }
        Mutex::AutoLock lock(m_SyncCacheMutex);
        m_SyncCache.Close(path);
    }

private:
    void Complete(AsyncReadCommand& command, int32_t status)
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Read before the status is published: an owner that sees it done
        // (AsyncReadWaitDone looks without the lock) may free the command. A
        // waiting owner is blocked on the semaphore until it is signalled.
        const bool waiting = command.waiting;
        command.status = status;
        if (waiting)
            command.doneSignal.Signal();
    }

    static void* ThreadMain(void* self)
    {
        static_cast<ReadManager*>(self)->Work();
        return nullptr;
    }

    void Work()
    {
        dynamic_array<AsyncReadCommand*> batch(kMemFile);
        batch.reserve(16);
        for (;;)
        {
            m_Wake.Wait();
            {
                Mutex::AutoLock gate(m_HoldGate);
            }
            if (m_Thread.IsQuitSignaled())
                return;
            {
                // Producers wait only for this copy.
                Mutex::AutoLock lock(m_QueueMutex);
                batch.swap(m_Queue);
            }
            for (AsyncReadCommand* command : batch)
            {
                if (command->skip != 0)
                {
                    Complete(*command, AsyncReadCommand::kFailed);
                    continue;
                }
                const bool ok = ReadThroughCache(m_WorkerCache, m_WorkerCacheMutex, *command);
                Complete(*command, ok ? AsyncReadCommand::kDone : AsyncReadCommand::kFailed);
            }
            batch.clear();
        }
    }

public:
    // Held by a test to keep the worker from taking commands.
    Mutex m_HoldGate;

private:
    dynamic_array<AsyncReadCommand*> m_Queue;
    Mutex m_QueueMutex;
    Thread m_Thread;
    PlatformSemaphore m_Wake;
    AsyncReadFileCache m_WorkerCache;
    Mutex m_WorkerCacheMutex;
    AsyncReadFileCache m_SyncCache;
    Mutex m_SyncCacheMutex;
};

ReadManager* g_Manager = nullptr;
std::atomic<bool> g_Stopping{false};

// Reads without a manager: on the calling thread.
void ReadWithoutManager(AsyncReadCommand& command)
{
    File file;
    const bool ok = file.Open(command.path.c_str(), FileMode::Read) &&
                    (command.size == 0 || file.ReadAt(command.offset, command.buffer, command.size) == command.size);
    command.status = ok ? AsyncReadCommand::kDone : AsyncReadCommand::kFailed;
}
}

void AsyncReadManager::Create()
{
    if (g_Manager == nullptr)
        g_Manager = BRUME_NEW_ALIGNED(ReadManager, kMemFile, 16)();
}

void AsyncReadManager::Destroy()
{
    if (g_Manager == nullptr)
        return;
    g_Manager->RequestQuit();
    g_Stopping = true;
    BRUME_DELETE(g_Manager, kMemFile);
    g_Manager = nullptr;
    g_Stopping = false;
}

void AsyncReadManager::HoldWorkerForTests(bool hold)
{
    if (g_Manager == nullptr)
        return;
    if (hold)
        g_Manager->m_HoldGate.Lock();
    else
        g_Manager->m_HoldGate.Unlock();
}

bool AsyncReadManager::Exists()
{
    return g_Manager != nullptr && !g_Stopping;
}

void AsyncReadRequest(AsyncReadCommand& command)
{
    if (g_Manager != nullptr)
    {
        g_Manager->Request(command);
        return;
    }
    if (command.skip != 0)
        command.status = AsyncReadCommand::kFailed;
    else
        ReadWithoutManager(command);
}

void AsyncReadWaitDone(AsyncReadCommand& command)
{
    if (command.status != AsyncReadCommand::kQueued)
        return;
    if (g_Manager != nullptr)
        g_Manager->WaitDone(command);
}

void AsyncReadSyncRequest(AsyncReadCommand& command)
{
    if (g_Manager != nullptr)
        g_Manager->SyncRequest(command);
    else
        ReadWithoutManager(command);
}

void AsyncReadCloseCachedFile(const char* path)
{
    if (g_Manager != nullptr)
        g_Manager->CloseCachedFile(path);
}
