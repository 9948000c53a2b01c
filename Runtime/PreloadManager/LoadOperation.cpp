#include "Runtime/PreloadManager/LoadOperation.h"

#include <algorithm>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Graphics/GraphicsStandIns.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "serialize/PersistentManager.h"

namespace
{
// Asset classes handed to the main thread as soon as they are read. Looked
// up by name: a class that is not part of this build has no objects.
struct EarlyClasses
{
    const TypeRecord* texture;
    const TypeRecord* others[3];
};

const EarlyClasses& GetEarlyClasses()
{
    static const EarlyClasses classes = [] {
        TypeRegistry* registry = TypeRegistry::Get();
        return EarlyClasses{registry->FindByName("Texture"),
                            {registry->FindByName("AnimationClip"), registry->FindByName("AudioClip"),
                             registry->FindByName("Mesh")}};
    }();
    return classes;
}

bool IsDerived(const Object& object, const TypeRecord* type)
{
    return type != nullptr && object.IsDerivedFrom(type);
}

int64_t MillisecondsSince(uint64_t start)
{
    return int64_t(TicksToNanoseconds(MonotonicTicks() - start) / 1000000);
}

// Drains one queue within the budget; false when an entry must wait.
template<class Entry, class Ready, class IdOf>
bool DrainQueue(AwakeQueue<Entry>& queue, uint64_t start, int32_t budgetMs, Ready ready, IdOf idOf)
{
    PersistentManager& manager = *GetPersistentManager();
    while (MillisecondsSince(start) < budgetMs)
    {
        Entry* entry = queue.Front();
        if (entry == nullptr)
            break;
        if (!ready(*entry) || !manager.TryLockActivation())
            return false;
        manager.ActivateQueuedObject(idOf(*entry));
        queue.Pop();
    }
    return true;
}
}

LoadOperation::LoadOperation(MemLabelId label)
    : PreloadManagerOperation(label), m_InstanceIDs(label),
      m_UploadQueue(BRUME_NEW(AwakeQueue<UploadEntry>, kMemSerialization)(kMemSerialization)),
      m_ObjectQueue(BRUME_NEW(AwakeQueue<int32_t>, kMemSerialization)(kMemSerialization))
{
}

LoadOperation::~LoadOperation()
{
    FreeAwakeQueues();
}

void LoadOperation::FreeAwakeQueues()
{
    BRUME_DELETE(m_UploadQueue, kMemSerialization);
    BRUME_DELETE(m_ObjectQueue, kMemSerialization);
    m_UploadQueue = nullptr;
    m_ObjectQueue = nullptr;
}

void LoadOperation::QueueLoadedObject(Object* object, void* userData)
{
    LoadOperation& self = *static_cast<LoadOperation*>(userData);
    self.SetProgress(self.m_LoadingProgress);
    const EarlyClasses& classes = GetEarlyClasses();
    const void* command = nullptr;
    uint64_t fence = 0;
    if (IsDerived(*object, classes.texture) && GetPendingTextureUpload(*object, command, fence) && fence != 0)
    {
        self.m_UploadQueue->Push(UploadEntry{command, fence, object->GetInstanceID()});
        return;
    }
    if (IsDerived(*object, classes.texture) ||
        std::any_of(std::begin(classes.others), std::end(classes.others),
                    [object](const TypeRecord* type) { return IsDerived(*object, type); }))
        self.m_ObjectQueue->Push(object->GetInstanceID());
}

void LoadOperation::SetUpProgress(LoadProgress& progress, float total)
{
    progress.progressOut = &m_LoadingProgress;
    progress.progressScale = 0.9f;
    progress.total = total;
    progress.objectLoaded.push_back(LoadProgress::ObjectLoadedCallback{&QueueLoadedObject, this});
}

void LoadOperation::HandOverAwaitingObjects(uint32_t lockFlags)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetPersistentManager()->QueuedIdsInActivationOrder(ids, lockFlags);
    for (int32_t id : ids)
        m_ObjectQueue->Push(id);
}

void LoadOperation::Perform()
{
    LoadProgress progress;
    SetUpProgress(progress, float(m_InstanceIDs.size()));
    GetPersistentManager()->LoadObjects(m_InstanceIDs.data(), int32_t(m_InstanceIDs.size()), progress, true);
    HandOverAwaitingObjects(0);
    m_InstanceIDs.clear_dealloc();
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateTimeSliced(int32_t budgetMs)
{
    if (m_UploadQueue == nullptr)
        return true;
    const uint64_t start = MonotonicTicks();
    if (!DrainQueue(
            *m_UploadQueue, start, budgetMs,
            [](const UploadEntry& entry) { return IsTextureUploadProcessed(entry.command, entry.fence); },
            [](const UploadEntry& entry) { return entry.instanceID; }))
        return false;
    if (!DrainQueue(
            *m_ObjectQueue, start, budgetMs, [](int32_t) { return true; }, [](int32_t id) { return id; }))
        return false;
    return m_UploadQueue->Empty() && m_ObjectQueue->Empty();
}

void LoadOperation::IntegrateMainThread()
{
    FreeAwakeQueues();
}
