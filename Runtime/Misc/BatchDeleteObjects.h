#pragma once
// Deleting many objects at once in two phases: the caller's thread takes
// each object out of the registry (under the registry lock, at most 256 at a
// time) and the "BatchDeleteObjects" worker runs the destructors and frees
// the memory. Before the worker is started (and after it stopped) the second
// phase runs on the caller's thread at commit.
#include <cstdint>

class Object;

constexpr int32_t kMaxDeleteBatchSize = 256;

// The producer's handle on one record. Fill slots[0 .. capacity) and set
// filled between BeginDeleteBatch and CommitDeleteBatch.
struct DeleteBatch
{
    int32_t capacity = 0;
    int32_t filled = 0;
    Object** slots = nullptr; // in the stream, or in `local` without a worker
    bool queued = false;
    Object* local[kMaxDeleteBatchSize];

    DeleteBatch() = default;
    DeleteBatch(const DeleteBatch&) = delete;
    DeleteBatch& operator=(const DeleteBatch&) = delete;
};

void StartBatchDeleteThread();
// Queues the end record and waits until every queued object is freed.
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();

// capacity = min(wanted, 256). One producer at a time.
void BeginDeleteBatch(DeleteBatch& batch, int32_t wanted);
// First phase for the filled slots, the rest nulled, then hands the record
// to the worker. An object already taken out of the registry (a repeated
// slot) is dropped instead of being deleted twice.
void CommitDeleteBatch(DeleteBatch& batch);
// Ids without a live object leave null slots.
void BatchDeleteObjects(const int32_t* instanceIDs, int32_t count);

// Test hook, called on the thread running the second phase with the slot
// count of each record (null to remove).
typedef void (*BatchDeleteRecordHook)(int32_t count);
void SetBatchDeleteRecordHook(BatchDeleteRecordHook hook);
