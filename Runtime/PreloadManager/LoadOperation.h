#pragma once
// Operations that load objects on the loading thread and hand them to the
// main thread through two lock-free queues: textures whose upload is pending,
// and assets (textures, meshes, clips) as soon as they are read. The main
// thread integrates them a few at a time while loading goes on.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/PreloadManager/AwakeQueue.h"
#include "Runtime/PreloadManager/PreloadManager.h"

class Object;
struct LoadProgress;

class LoadOperation : public PreloadManagerOperation
{
public:
    explicit LoadOperation(MemLabelId label);
    ~LoadOperation() override;

    // Loads m_InstanceIDs and hands every loaded object over.
    void Perform() override;
    // Integrates queued objects until the budget is spent; true once both
    // queues are empty. An unprocessed upload or a busy activation lock ends
    // the step at the same entry.
    bool IntegrateTimeSliced(int32_t budgetMs) override;
    void IntegrateMainThread() override;

    dynamic_array<int32_t> m_InstanceIDs;

protected:
    struct UploadEntry
    {
        const void* command;
        uint64_t fence;
        int32_t instanceID;
    };

    // Loading thread: the persistent manager's callback for each object read.
    static void QueueLoadedObject(Object* object, void* operation);
    // Progress goes to this operation, scaled by 0.9, for `total` objects.
    void SetUpProgress(LoadProgress& progress, float total);
    // Every object still waiting for activation goes to the object queue.
    void HandOverAwaitingObjects(uint32_t lockFlags);
    void FreeAwakeQueues();

private:
    AwakeQueue<UploadEntry>* m_UploadQueue;
    AwakeQueue<int32_t>* m_ObjectQueue;
    // Written by the persistent manager on the loading thread, published
    // through SetProgress.
    float m_LoadingProgress = 0.0f;
};
