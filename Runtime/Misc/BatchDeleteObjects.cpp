#include "Runtime/Misc/BatchDeleteObjects.h"

#include <algorithm>
#include <atomic>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
constexpr uint32_t kStreamSize = 1048576;
constexpr MemLabelId kLabel = kMemGarbageCollector;

Thread* g_Thread = nullptr;
ThreadedStreamBuffer* g_Stream = nullptr;
std::atomic<BatchDeleteRecordHook> g_RecordHook{nullptr};

void FinishSlots(Object* const* slots, int32_t count)
{
    if (BatchDeleteRecordHook hook = g_RecordHook.load(std::memory_order_acquire))
        hook(count);
    for (int32_t i = 0; i < count; ++i)
        if (slots[i] != nullptr)
            Object::FinishDelete(slots[i]);
}

void* WorkerLoop(void* userData)
{
    ThreadedStreamBuffer& stream = *static_cast<ThreadedStreamBuffer*>(userData);
    for (;;)
    {
        const int32_t count = *static_cast<const int32_t*>(stream.AcquireRead(sizeof(int32_t)));
        if (count == 0)
        {
            stream.PublishReadPosition();
            stream.SignalWriter();
            return nullptr;
        }
        Object* const* slots = static_cast<Object* const*>(stream.AcquireRead(sizeof(Object*) * count, 8));
        FinishSlots(slots, count);
        stream.PublishReadPosition();
        stream.SignalWriter();
    }
}
}

void StartBatchDeleteThread()
{
    if (g_Thread != nullptr)
        return;
    g_Stream = BRUME_NEW(ThreadedStreamBuffer, kLabel)(ThreadedStreamBufferMode::Threaded, kStreamSize, kLabel);
    g_Thread = BRUME_NEW(Thread, kLabel)();
    g_Thread->SetName("BatchDeleteObjects");
    g_Thread->SetPriority(kBelowNormalPriority);
    g_Thread->Run(WorkerLoop, g_Stream);
}

void StopBatchDeleteThread()
{
    if (g_Thread == nullptr)
        return;
    *static_cast<int32_t*>(g_Stream->ReserveWrite(sizeof(int32_t))) = 0;
    g_Stream->PublishWritePosition();
    g_Stream->SignalReader();
    g_Thread->WaitForExit(false);
    BRUME_DELETE(g_Thread, kLabel);
    BRUME_DELETE(g_Stream, kLabel);
    g_Thread = nullptr;
    g_Stream = nullptr;
}

bool IsBatchDeleteThreadRunning()
{
    return g_Thread != nullptr;
}

void SetBatchDeleteRecordHook(BatchDeleteRecordHook hook)
{
    g_RecordHook.store(hook, std::memory_order_release);
}

void BeginDeleteBatch(DeleteBatch& batch, int32_t wanted)
{
    batch.capacity = std::clamp(wanted, 0, kMaxDeleteBatchSize);
    batch.filled = 0;
    batch.queued = g_Stream != nullptr && batch.capacity > 0;
    if (!batch.queued)
    {
        batch.slots = batch.local;
        return;
    }
    *static_cast<int32_t*>(g_Stream->ReserveWrite(sizeof(int32_t))) = batch.capacity;
    batch.slots = static_cast<Object**>(g_Stream->ReserveWrite(sizeof(Object*) * batch.capacity, 8));
}

void CommitDeleteBatch(DeleteBatch& batch)
{
    {
        Mutex::AutoLock lock(ObjectRegistry::Get()->GetLock());
        for (int32_t i = 0; i < batch.filled; ++i)
        {
            Object* obj = batch.slots[i];
            if (obj == nullptr)
                continue;
            // Id 0: already taken out (the same object twice in the list).
            if (obj->GetInstanceID() == 0)
            {
                batch.slots[i] = nullptr;
                continue;
            }
            Object::PrepareDelete(obj);
        }
        for (int32_t i = batch.filled; i < batch.capacity; ++i)
            batch.slots[i] = nullptr;
    }
    if (batch.queued)
    {
        g_Stream->PublishWritePosition();
        g_Stream->SignalReader();
    }
    else if (batch.capacity > 0)
        FinishSlots(batch.slots, batch.capacity);
    batch.capacity = batch.filled = 0;
    batch.slots = nullptr;
}

void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    DeleteBatch batch;
    while (count > 0)
    {
        BeginDeleteBatch(batch, count);
        const int32_t capacity = batch.capacity;
        for (int32_t i = 0; i < capacity; ++i)
            batch.slots[i] = registry->Find(instanceIDs[i]);
        batch.filled = capacity;
        CommitDeleteBatch(batch);
        instanceIDs += capacity;
        count -= capacity;
    }
}
