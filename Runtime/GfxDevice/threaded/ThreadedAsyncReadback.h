#pragma once
// The client's twin of an asynchronous readback. The render thread drives the
// real object and publishes its progress: the status first, then the number
// of the request it finished, both with release stores; the main thread reads
// the number first.
#include <atomic>
#include <climits>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceInternal.h"

struct ThreadedAsyncReadbackData : GfxAsyncReadbackData
{
    ThreadedAsyncReadbackData() { status = INT_MAX; }

    GfxAsyncReadbackData* real = nullptr; // render thread's
    int32_t requestCounter = 0;           // main thread's
    std::atomic<int32_t> lastRequestDone{-1};
    std::atomic<int32_t> publishedStatus{INT_MAX};
};
