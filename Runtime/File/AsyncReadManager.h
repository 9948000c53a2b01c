#pragma once

// Reads of byte ranges of files into caller buffers. This stand-in performs
// every request at once on the calling thread, so a command never stays
// queued; the interface is the one callers keep when reads move to a worker.

#include <cstdint>

#include "Runtime/Containers/basic_string.h"

struct AsyncReadCommand
{
    enum Status : int32_t
    {
        kDone = 0,
        kQueued = 1,
        kFailed = 2,
        kNotStarted = 3,
    };

    core::string path;
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    int32_t status = kNotStarted;
    // Completes as failed without opening the file.
    int32_t skip = 0;
    void* userData = nullptr;
};

// Queues the command (status kQueued until it completes).
void AsyncReadRequest(AsyncReadCommand& command);
// Returns once the command is no longer queued.
void AsyncReadWaitDone(AsyncReadCommand& command);
// Reads on the calling thread: kDone when exactly `size` bytes were read,
// else kFailed.
void AsyncReadSyncRequest(AsyncReadCommand& command);
// Closes any file kept open for the path (before it is replaced or removed).
void AsyncReadCloseCachedFile(const char* path);
