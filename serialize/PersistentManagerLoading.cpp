// The persistent manager: making objects of files, reading them, and
// activating them (registration and AfterLoad) on the main thread.
#include <algorithm>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "serialize/AfterLoadQueue.h"
#include "serialize/IdRemapper.h"
#include "serialize/PersistentManager.h"
#include "serialize/PersistentManagerLock.h"
#include "serialize/SerializedFile.h"

struct PersistentManager::PendingLoad
{
    FileObjectId fileObject;
    int32_t instanceID; // 0: skip

    bool operator<(const PendingLoad& other) const { return fileObject < other.fileObject; }
};

namespace
{
void CallObjectLoaded(LoadProgress& progress, Object* object)
{
    for (const LoadProgress::ObjectLoadedCallback& callback : progress.objectLoaded)
        callback.function(object, callback.userData);
}

Object* FindRegistered(int32_t instanceID)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    if (registry == nullptr)
        return nullptr;
    Mutex::AutoLock lock(registry->GetLock());
    return registry->Find(instanceID);
}

// A new, unregistered object of the stored object's class; null (logged)
// when the class cannot be made.
Object* ProduceObject(SerializedFile& file, int64_t localIdentifier, int32_t instanceID, FileLocalReference& script)
{
    const TypeRecord* type = nullptr;
    MemLabelId label;
    if (!file.GetObjectInfo(localIdentifier, type, script, label))
        return nullptr;
    Object* object = Object::Produce(&Object::s_TypeRecord, type, instanceID, label, kCreateObjectFromNonMainThread);
    if (object == nullptr)
    {
        if (type != nullptr)
            LogFormatted(LogMode::kError, 0, 1543,
                         "Could not produce class with ID %d.\nThis could be caused by a class being stripped from the "
                         "build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                         type->classID);
        else
            LogFormatted(LogMode::kError, 0, 1535, "Could not produce class with NULL type.");
        return nullptr;
    }
    return object;
}
}

void PersistentManager::BindProducedScriptComponent(Object& object, int32_t fileIndex, const FileLocalReference& script,
                                                    uint32_t lockFlags)
{
    if (script.pathID == 0 || !object.Is<MonoBehaviour>())
        return;
    const int32_t scriptID = InstanceIdForLocalReference(fileIndex, script, lockFlags);
    // Queued first: a script read in this load is not registered yet. One
    // made but not read yet knows no class; the component then binds when it
    // is read or activated.
    Object* found = nullptr;
    auto queued = m_ActivationQueue.find(scriptID);
    if (queued != m_ActivationQueue.end())
        found = queued->second.readComplete ? queued->second.object : nullptr;
    else
        found = FindRegistered(scriptID);
    MonoScript* scriptObject = found != nullptr && found->Is<MonoScript>() ? static_cast<MonoScript*>(found) : nullptr;
    static_cast<MonoBehaviour&>(object).BindScriptFromFile(scriptID, scriptObject);
}

void PersistentManager::ReadScriptBeforeComponent(Object& object, int32_t fileIndex, bool persistent, uint32_t lockFlags)
{
    if (!object.Is<MonoBehaviour>())
        return;
    MonoBehaviour& component = static_cast<MonoBehaviour&>(object);
    const int32_t scriptID = component.GetScriptInstanceID();
    if (scriptID == 0 || component.GetInstance() != nullptr)
        return;
    {
        // Registered or read already: nothing more to know before the read.
        PersistentManagerLock activation(*this, kActivationLock, lockFlags);
        auto queued = m_ActivationQueue.find(scriptID);
        if (queued != m_ActivationQueue.end() ? queued->second.readRequested : FindRegistered(scriptID) != nullptr)
            return;
    }
    FileObjectId fileObject;
    if (!FileObjectForInstanceId(scriptID, fileObject))
        return;
    SerializedFile* file = SerializedFileForObject(fileObject, lockFlags);
    if (file == nullptr)
        return;
    // A script asset's read reaches no other object, so this never nests;
    // anything else named as the script is left to the usual order.
    const TypeRecord* type = file->GetClassOfObject(fileObject.localIdentifier);
    if (type == nullptr || !type->IsDerivedFrom(&MonoScript::s_TypeRecord))
        return;
    Object* script = LoadObjectFromFile(scriptID, fileObject, file,
                                        fileObject.serializedFileIndex == fileIndex ? persistent : true, lockFlags);
    if (script != nullptr && script->Is<MonoScript>())
        component.BindScriptFromFile(scriptID, static_cast<MonoScript*>(script));
}

Object* PersistentManager::QueueProducedObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                               int32_t instanceID, bool requested, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kActivationLock, lockFlags);
    auto queued = m_ActivationQueue.find(instanceID);
    if (queued != m_ActivationQueue.end())
    {
        if (requested)
            queued->second.readRequested = true;
        return queued->second.object;
    }
    FileLocalReference script;
    Object* object = ProduceObject(file, localIdentifier, instanceID, script);
    if (object == nullptr)
        return nullptr;
    BindProducedScriptComponent(*object, fileIndex, script, lockFlags | kActivationLock);
    ActivationEntry entry;
    entry.instanceID = instanceID;
    entry.object = object;
    entry.readRequested = requested;
    m_ActivationQueue.insert(instanceID, entry);
    return object;
}

Object* PersistentManager::LoadObjectFromFile(int32_t instanceID, const FileObjectId& fileObject, SerializedFile* file,
                                              bool persistent, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    lockFlags |= kLoadingLock;
    if (file == nullptr)
        file = SerializedFileForObject(fileObject, lockFlags);
    if (file == nullptr)
        return nullptr;
    Object* object = QueueProducedObject(*file, fileObject.serializedFileIndex, fileObject.localIdentifier, instanceID, true, lockFlags);
    if (object == nullptr)
        return nullptr;
    {
        // Read ahead as the script of a component read before it.
        PersistentManagerLock activation(*this, kActivationLock, lockFlags);
        auto queued = m_ActivationQueue.find(instanceID);
        if (queued != m_ActivationQueue.end() && queued->second.readComplete)
            return object;
    }
    ReadScriptBeforeComponent(*object, fileObject.serializedFileIndex, persistent, lockFlags);
    m_LoadingFileIndex = fileObject.serializedFileIndex;
    file->ReadObject(fileObject.localIdentifier, 1, persistent, nullptr, nullptr, *object);
    m_LoadingFileIndex = -1;
    CompleteObjectRead(instanceID, *object, lockFlags);
    return object;
}

void PersistentManager::CompleteObjectRead(int32_t instanceID, Object& object, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kActivationLock, lockFlags);
    object.AfterLoadThreaded();
    auto queued = m_ActivationQueue.find(instanceID);
    if (queued != m_ActivationQueue.end())
    {
        queued->second.readRequested = true;
        queued->second.readComplete = true;
    }
}

Object* PersistentManager::ProduceReferencedObject(int32_t instanceID, uint32_t lockFlags)
{
    if (instanceID == 0)
        return nullptr;
    PersistentManagerLock lock(*this, kLoadingLock | kActivationLock, lockFlags);
    lockFlags |= kLoadingLock | kActivationLock;
    if (Object* registered = FindRegistered(instanceID))
        return registered;
    auto queued = m_ActivationQueue.find(instanceID);
    if (queued != m_ActivationQueue.end())
        return queued->second.object;
    FileObjectId fileObject;
    if (!FileObjectForInstanceId(instanceID, fileObject))
        return nullptr;
    SerializedFile* file = SerializedFileForObject(fileObject, lockFlags);
    if (file == nullptr)
        return nullptr;
    return QueueProducedObject(*file, fileObject.serializedFileIndex, fileObject.localIdentifier, instanceID, false, lockFlags);
}

void PersistentManager::LoadPendingReferencedObjects(uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    lockFlags |= kLoadingLock;
    dynamic_array<PendingLoad> pending(kMemTempAlloc);
    pending.reserve(100);
    for (;;)
    {
        pending.clear();
        {
            PersistentManagerLock activation(*this, kActivationLock, lockFlags);
            for (const auto& queued : m_ActivationQueue)
                if (!queued.second.readRequested)
                    pending.push_back(PendingLoad{FileObjectId{}, queued.first});
        }
        if (pending.empty())
            return;
        for (PendingLoad& load : pending)
            if (!FileObjectForInstanceId(load.instanceID, load.fileObject))
                load.fileObject = FileObjectId{-1, 0};
        std::sort(pending.begin(), pending.end());
        for (const PendingLoad& load : pending)
        {
            if (load.fileObject.serializedFileIndex != -1 &&
                LoadObjectFromFile(load.instanceID, load.fileObject, nullptr, true, lockFlags) != nullptr)
                continue;
            // Its mapping or its file is gone: it stays as made, or every
            // further pass would collect it again.
            PersistentManagerLock activation(*this, kActivationLock, lockFlags);
            auto queued = m_ActivationQueue.find(load.instanceID);
            if (queued != m_ActivationQueue.end() && !queued->second.readRequested)
            {
                Object* object = queued->second.object;
                CompleteObjectRead(load.instanceID, *object, lockFlags | kActivationLock);
            }
        }
    }
}

Object* PersistentManager::LoadObjectLocked(int32_t instanceID, uint32_t lockFlags)
{
    {
        PersistentManagerLock activation(*this, kActivationLock, lockFlags);
        auto queued = m_ActivationQueue.find(instanceID);
        if (queued != m_ActivationQueue.end() && queued->second.readRequested)
            return queued->second.object;
    }
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    FileObjectId fileObject;
    if (!FileObjectForInstanceId(instanceID, fileObject))
        return nullptr;
    return LoadObjectFromFile(instanceID, fileObject, nullptr, true, lockFlags | kLoadingLock);
}

Object* PersistentManager::TakeCompletedQueuedObject(int32_t instanceID)
{
    auto queued = m_ActivationQueue.find(instanceID);
    if (queued == m_ActivationQueue.end() || !queued->second.readComplete)
        return nullptr;
    Object* object = queued->second.object;
    m_ActivationQueue.erase(queued);
    Object::RegisterExistingInstance(object);
    return object;
}

Object* PersistentManager::LoadObjectById(int32_t instanceID)
{
    Object* completed;
    {
        PersistentManagerLock activation(*this, kActivationLock, 0);
        completed = TakeCompletedQueuedObject(instanceID);
    }
    if (completed != nullptr)
    {
        CallAfterLoad(completed, kAfterLoadFromFile);
        return completed;
    }

    PersistentManagerLock lock(*this, kLoadingLock, 0);
    // The loading lock is held by a reading thread for the whole read: only
    // a dereference from inside a read finds a file being read here.
    if (m_LoadingFileIndex != -1)
    {
        LogFormatted(LogMode::kError, 0, 1385,
                     "Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                     "(Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = LoadObjectLocked(instanceID, kLoadingLock);
    if (object != nullptr)
        ActivateQueuedObjects(kLoadingLock);
    return object;
}

bool PersistentManager::ActivateCompletedQueuedObjects()
{
    AfterLoadQueue queue(kMemTempAlloc);
    {
        PersistentManagerLock activation(*this, kActivationLock, 0);
        dynamic_array<int32_t> activated(kMemTempAlloc);
        queue.Reserve(m_ActivationQueue.size());
        // An object still being read (on another road) waits for a later pass.
        for (const auto& queued : m_ActivationQueue)
            if (queued.second.readComplete)
            {
                queue.Add(queued.second.object);
                activated.push_back(queued.first);
            }
        for (int32_t id : activated)
            m_ActivationQueue.erase(id);
        if (activated.empty())
            return false;
    }
    queue.RegisterObjects();
    queue.CallAfterLoadAll();
    return true;
}

void PersistentManager::ActivateAllQueuedObjects()
{
    ActivateCompletedQueuedObjects();
}

void PersistentManager::ActivateQueuedObjects(uint32_t lockFlags)
{
    // Both locks, in their order: pending objects are read before activation.
    PersistentManagerLock lock(*this, kLoadingLock | kActivationLock, lockFlags);
    lockFlags |= kLoadingLock | kActivationLock;
    while (!m_ActivationQueue.empty())
    {
        LoadPendingReferencedObjects(lockFlags);
        if (!ActivateCompletedQueuedObjects())
            break;
    }
}

void PersistentManager::ActivateQueuedObject(int32_t instanceID)
{
    Object* object = TakeCompletedQueuedObject(instanceID);
    m_ActivationMutex.Unlock();
    if (object != nullptr)
        CallAfterLoad(object, kAfterLoadFromFile);
}

Object* PersistentManager::FindCompletedQueuedObject(int32_t instanceID)
{
    PersistentManagerLock activation(*this, kActivationLock, 0);
    auto queued = m_ActivationQueue.find(instanceID);
    return queued != m_ActivationQueue.end() && queued->second.readComplete ? queued->second.object : nullptr;
}

Object* PersistentManager::FindQueuedObject(int32_t instanceID, uint32_t lockFlags)
{
    PersistentManagerLock activation(*this, kActivationLock, lockFlags);
    auto queued = m_ActivationQueue.find(instanceID);
    return queued != m_ActivationQueue.end() ? queued->second.object : nullptr;
}

void PersistentManager::DiscardLoadedIds(int32_t* instanceIDs, int32_t count, uint32_t lockFlags)
{
    {
        PersistentManagerLock activation(*this, kActivationLock, lockFlags);
        for (int32_t i = 0; i < count; ++i)
            if (m_ActivationQueue.contains(instanceIDs[i]))
                instanceIDs[i] = 0;
    }
    ObjectRegistry* registry = ObjectRegistry::Get();
    if (registry == nullptr)
        return;
    Mutex::AutoLock registryLock(registry->GetLock());
    for (int32_t i = 0; i < count; ++i)
        if (instanceIDs[i] != 0 && registry->Find(instanceIDs[i]) != nullptr)
            instanceIDs[i] = 0;
}

bool PersistentManager::IsPersistentObjectAvailable(int32_t instanceID)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    FileObjectId fileObject;
    if (!FileObjectForInstanceId(instanceID, fileObject))
        return false;
    SerializedFile* file = SerializedFileForObject(fileObject, kLoadingLock);
    if (file == nullptr)
        return false;
    const TypeRecord* type = file->GetClassOfObject(fileObject.localIdentifier);
    return type != nullptr && !type->isAbstract;
}

bool PersistentManager::RereadObject(Object& object)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    FileObjectId fileObject;
    if (!FileObjectForInstanceId(object.GetInstanceID(), fileObject))
    {
        LogFormatted(LogMode::kError, object.GetInstanceID(), 1266, "Trying to reload asset from disk that is not stored on disk");
        return false;
    }
    SerializedFile* file = SerializedFileForObject(fileObject, kLoadingLock);
    if (file == nullptr)
    {
        LogFormatted(LogMode::kError, object.GetInstanceID(), 1273, "Trying to reload asset but can't find object on disk");
        return false;
    }
    m_LoadingFileIndex = fileObject.serializedFileIndex;
    file->ReadObject(fileObject.localIdentifier, 1, true, nullptr, nullptr, object);
    object.AfterLoadThreaded();
    m_LoadingFileIndex = -1;
    CallAfterLoad(&object, kAfterLoadFromFile);
    ActivateQueuedObjects(kLoadingLock);
    return true;
}

void PersistentManager::LoadObjects(const int32_t* instanceIDs, int32_t count, LoadProgress& progress, bool sortByFile)
{
    if (count <= 0)
        return;
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.assign(instanceIDs, instanceIDs + count);
    DiscardLoadedIds(ids.data(), count, kLoadingLock);
    dynamic_array<PendingLoad> pending(kMemTempAlloc);
    pending.reserve(size_t(count));
    for (int32_t id : ids)
    {
        PendingLoad load{FileObjectId{}, id};
        if (id != 0 && !FileObjectForInstanceId(id, load.fileObject))
            load.instanceID = 0;
        pending.push_back(load);
    }
    if (sortByFile)
        std::sort(pending.begin(), pending.end());
    for (const PendingLoad& load : pending)
    {
        progress.Step();
        if (load.instanceID == 0)
            continue;
        if (Object* object = LoadObjectFromFile(load.instanceID, load.fileObject, nullptr, true, kLoadingLock))
            CallObjectLoaded(progress, object);
    }
    LoadPendingReferencedObjects(kLoadingLock);
}

int32_t PersistentManager::LoadFileObjects(const core::string& path, const int64_t* localIds, int32_t* instanceIDs,
                                           int32_t count, uint32_t options, LoadProgress& progress, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    lockFlags |= kLoadingLock;
    const int32_t index = IndexOfPath(path, true);
    SerializedFile* file = SerializedFileForIndex(index, lockFlags);
    if (file == nullptr)
        return 1;

    dynamic_array<int64_t> allLocalIds(kMemTempAlloc);
    dynamic_array<int32_t> allIds(kMemTempAlloc);
    if (count == -1)
    {
        LocalIdsOfFile(path, allLocalIds);
        count = int32_t(allLocalIds.size());
        progress.total += float(count);
        allIds.resize(allLocalIds.size(), 0);
        localIds = allLocalIds.data();
        instanceIDs = allIds.data();
    }
    if (count <= 0)
    {
        LoadPendingReferencedObjects(lockFlags);
        return 0;
    }

    const bool transient = (options & kTransientLoad) != 0;
    if (transient)
    {
        int64_t largest = 0;
        for (int32_t i = 0; i < count; ++i)
            largest = std::max(largest, localIds[i]);
        m_Remapper->OpenWindow(index, largest);
    }
    for (int32_t i = 0; i < count; ++i)
        instanceIDs[i] = InstanceIdForFileObject(FileObjectId{index, localIds[i]});
    if (!transient)
        DiscardLoadedIds(instanceIDs, count, lockFlags);

    for (int32_t i = 0; i < count; ++i)
    {
        progress.Step();
        if (instanceIDs[i] == 0)
            continue;
        if (Object* object = LoadObjectFromFile(instanceIDs[i], FileObjectId{index, localIds[i]}, file, !transient, lockFlags))
            CallObjectLoaded(progress, object);
    }
    LoadPendingReferencedObjects(lockFlags);
    if (transient)
        m_Remapper->CloseWindow();
    return 0;
}

int32_t PersistentManager::LoadFileAndActivate(const core::string& path)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    LoadProgress progress;
    const int32_t result = LoadFileObjects(path, nullptr, nullptr, -1, 0, progress, kLoadingLock);
    ActivateAllQueuedObjects();
    return result;
}

void PersistentManager::QueuedIdsInActivationOrder(dynamic_array<int32_t>& out, uint32_t lockFlags)
{
    AfterLoadQueue queue(kMemTempAlloc);
    {
        PersistentManagerLock activation(*this, kActivationLock, lockFlags);
        queue.Reserve(m_ActivationQueue.size());
        for (const auto& queued : m_ActivationQueue)
            queue.Add(queued.second.object);
    }
    for (int bucket = 0; bucket < AfterLoadQueue::kBucketCount; ++bucket)
        for (const AfterLoadQueueItem& item : queue.GetBucket(bucket))
            out.push_back(item.instanceID);
}

void PersistentManager::MoveQueuedObjectsToQueue(const int32_t* instanceIDs, int32_t count, AfterLoadQueue& queue, uint32_t lockFlags)
{
    PersistentManagerLock activation(*this, kActivationLock, lockFlags);
    queue.Reserve(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i)
    {
        auto queued = m_ActivationQueue.find(instanceIDs[i]);
        // An object whose read has not finished is not ready to be activated.
        if (queued == m_ActivationQueue.end() || !queued->second.readComplete)
            continue;
        queue.Add(queued->second.object);
        m_ActivationQueue.erase(queued);
    }
}
