#pragma once
// Reads of byte ranges of files into caller buffers, on one worker thread
// ("AsyncReadManager") that keeps up to 10 files open. Any thread may queue
// a command; its owner keeps it alive and in place while it is queued, and
// may wait for it. Before the manager is created (and after it is destroyed)
// a queued command is read at once on the calling thread.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/File/File.h"
#include "Runtime/Threads/PlatformSemaphore.h"

struct AsyncReadCommand
{
    enum Status : int32_t
    {
        kDone = 0,
        kQueued = 1,
        kFailed = 2,
        kNotStarted = 3,
    };

    AsyncReadCommand() { doneSignal.Create(); }
    ~AsyncReadCommand() { doneSignal.Destroy(); }
    AsyncReadCommand(const AsyncReadCommand&) = delete;
    AsyncReadCommand& operator=(const AsyncReadCommand&) = delete;

    core::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    // Read by the owner while the worker may complete the command.
    std::atomic<int32_t> status{kNotStarted};
    // Completes as failed without opening the file.
    int32_t skip = 0;
    void* userData = nullptr;
    // A thread is blocked in AsyncReadWaitDone on this command.
    bool waiting = false;
    PlatformSemaphore doneSignal;
};

// Open files by path, at most 10; the least recently used one is closed to
// make room. Not locked: its owner guards it.
class AsyncReadFileCache
{
public:
    static constexpr int kEntryCount = 10;

    AsyncReadFileCache();
    ~AsyncReadFileCache() { CloseAll(); }
    AsyncReadFileCache(const AsyncReadFileCache&) = delete;
    AsyncReadFileCache& operator=(const AsyncReadFileCache&) = delete;

    // The open file of the path, opened when missing (logged and null when
    // it cannot be opened).
    File* OpenCached(const char* path);
    void Close(const char* path);
    void CloseAll();
    // Whether an entry holds the path (tests).
    bool IsOpen(const char* path) const;

private:
    File m_Files[kEntryCount];
    core::string m_Paths[kEntryCount];
    uint32_t m_Stamps[kEntryCount];
    uint32_t m_UseCounter;
};

namespace AsyncReadManager
{
// Made and destroyed by the engine start and shutdown. Destroy waits for the
// worker and fails (status 2) every command still queued, waking its waiter.
void Create();
void Destroy();
// False again from the moment Destroy has asked the worker to quit.
bool Exists();
// Tests: while held (by the calling thread), the worker takes no commands.
void HoldWorkerForTests(bool hold);
}

// Queues the command (status kQueued until it completes with kDone or kFailed).
void AsyncReadRequest(AsyncReadCommand& command);
// Returns once the command is no longer queued.
void AsyncReadWaitDone(AsyncReadCommand& command);
// Reads on the calling thread: kDone when exactly `size` bytes were read,
// else kFailed.
void AsyncReadSyncRequest(AsyncReadCommand& command);
// Closes any file kept open for the path (before it is replaced or removed).
void AsyncReadCloseCachedFile(const char* path);
