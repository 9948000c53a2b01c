#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "serialize/RemapTransfer.h"

namespace
{
constexpr uint32_t kNotUnloadableBit = 1u << 18;
constexpr uint32_t kReferenceWalkOptions = 0x2002000;

double TicksToMilliseconds(uint64_t ticks)
{
    return static_cast<double>(TicksToNanoseconds(ticks)) * 1e-9 * 1000.0;
}

bool IsScriptComponentClass(const Object& object)
{
    const TypeRecord* type = object.GetTypeRecord();
    return type->classID == kMonoBehaviourClassId;
}
}

GenericSlowGarbageCollector::GenericSlowGarbageCollector()
    : m_Table(kMemGarbageCollector), m_Pending(kMemGarbageCollector), m_Stack(kMemGarbageCollector),
      m_Mapping(kMemGarbageCollector),
      m_Transfer(BRUME_NEW(RemapTransfer, kMemGarbageCollector)(kReferenceWalkOptions, false))
{
    m_Transfer->SetGenerateIDFunctor(this);
}

GenericSlowGarbageCollector::~GenericSlowGarbageCollector()
{
    BRUME_DELETE(m_Transfer, kMemGarbageCollector);
}

int32_t GenericSlowGarbageCollector::GenerateInstanceID(int32_t instanceID, uint32_t)
{
    MarkInstanceID(instanceID, *this);
    return instanceID;
}

bool GenericSlowGarbageCollector::IsMarked(int32_t instanceID) const
{
    auto it = m_Mapping.find(instanceID);
    return it != m_Mapping.end() && (m_Table[it->second].bits & kMarkedBit) != 0;
}

bool GenericSlowGarbageCollector::SkipsTraversal(uint32_t classIndex)
{
    return classIndex < 1024 && (m_ClassExcluded[classIndex >> 6] >> (classIndex & 63) & 1) != 0;
}

void GenericSlowGarbageCollector::FindLiveObjects(bool runtimeObjectsAsRoots)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    m_Table.reserve(registry->GetObjectCount());
    for (uint32_t classIndex = 0; classIndex < kMaxRuntimeTypes; ++classIndex)
    {
        const auto& objects = registry->GetTypeSet(classIndex);
        if (objects.empty())
            continue;
        for (Object* object : objects)
        {
            const uint32_t flags = object->GetFlagsWord();
            const bool persistent = object->IsPersistent();
            uint32_t bits = classIndex & kClassMask;
            if (persistent)
                bits |= kPersistentBit;
            if ((flags & kNotUnloadableBit) != 0 || (runtimeObjectsAsRoots && !persistent))
                bits |= kRootBit;
            m_Table.push_back(Entry{object, bits});
            // Objects that hold no references worth following: one answer per class.
            uint64_t& known = m_ClassKnown[classIndex >> 6];
            if ((known >> (classIndex & 63) & 1) == 0)
            {
                known |= uint64_t(1) << (classIndex & 63);
                if (object->ExcludedFromReferenceWalk())
                    m_ClassExcluded[classIndex >> 6] |= uint64_t(1) << (classIndex & 63);
            }
        }
    }
}

void GenericSlowGarbageCollector::MarkEntry(uint32_t index, dynamic_array<uint32_t>& queue)
{
    Entry& entry = m_Table[index];
    entry.bits |= kMarkedBit;
    if (!SkipsTraversal(entry.bits & kClassMask))
        queue.push_back(index);
}

void GenericSlowGarbageCollector::FilterAndSeed()
{
    const TypeRecord* gameObjectType = TypeOf<GameObject>();
    const TypeRecord* transformType = TypeOf<Transform>();
    const TypeRecord* componentType = TypeOf<Brume::Component>();
    IAssetBundle* bundles = ModuleInterfaces::GetAssetBundle();
    for (uint32_t i = 0; i < m_Table.size();)
    {
        Entry& entry = m_Table[i];
        Object& object = *entry.object;
        const bool persistent = (entry.bits & kPersistentBit) != 0;
        if (!persistent && (object.IsDerivedFrom(gameObjectType) || object.IsDerivedFrom(transformType)))
        {
            // Scene objects are never collected here: out of the table.
            entry = m_Table.back();
            m_Table.pop_back();
            continue;
        }
        const bool sceneComponent =
            !persistent && object.IsDerivedFrom(componentType) &&
            (!IsScriptComponentClass(object) || static_cast<Brume::Component&>(object).GetGameObjectPtr() != nullptr);
        // Asset bundles are never collected here: out of the table.
        if (!sceneComponent && bundles != nullptr && bundles->IsAssetBundleClass(object.GetTypeRecord()))
        {
            entry = m_Table.back();
            m_Table.pop_back();
            continue;
        }
        if (sceneComponent || (entry.bits & kRootBit) != 0)
            MarkEntry(i, m_Pending);
        ++i;
    }
}

void GenericSlowGarbageCollector::CreateObjectMapping()
{
    m_Mapping.reserve(m_Table.size() * 2);
    for (uint32_t i = 0; i < m_Table.size(); ++i)
        if ((m_Table[i].bits & kMarkedBit) == 0)
            m_Mapping.insert(m_Table[i].object->GetInstanceID(), i);
}

void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector)
{
    if (instanceID == 0)
        return;
    auto it = collector.m_Mapping.find(instanceID);
    if (it == collector.m_Mapping.end() || (collector.m_Table[it->second].bits & GenericSlowGarbageCollector::kMarkedBit) != 0)
        return;
    collector.MarkEntry(it->second, collector.m_Stack);
}

void GenericSlowGarbageCollector::Traverse(uint32_t index)
{
    Object& object = *m_Table[index].object;
    const bool persistent = (m_Table[index].bits & kPersistentBit) != 0;
    const TypeRecord* type = object.GetTypeRecord();
    if (type == TypeOf<GameObject>())
    {
        if (!persistent)
            return;
        GameObject& go = static_cast<GameObject&>(object);
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
            MarkInstanceID(go.GetComponentAtIndex(i)->GetInstanceID(), *this);
        return;
    }
    if (type == TypeOf<Transform>())
    {
        Transform& transform = static_cast<Transform&>(object);
        if (persistent && transform.GetGameObjectPtr() != nullptr)
            MarkInstanceID(transform.GetGameObjectPtr()->GetInstanceID(), *this);
        for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
            MarkInstanceID(transform.GetChild(i).GetInstanceID(), *this);
        if (transform.GetParent() != nullptr)
            MarkInstanceID(transform.GetParent()->GetInstanceID(), *this);
        return;
    }
    // Script components: without the scripting walk they go the transfer way.
    // Everything else reports its references through its reference pass (a
    // component's includes its game object).
    object.TransferRemap(*m_Transfer);
}

void GenericSlowGarbageCollector::MarkObjects()
{
    for (int32_t slot = 0; slot < kGlobalManagerSlotCount; ++slot)
        if (GameManager* manager = GameManagerTable::GetByIndex(slot))
            MarkInstanceID(manager->GetInstanceID(), *this);
    if (IAssetBundle* bundles = ModuleInterfaces::GetAssetBundle())
    {
        dynamic_array<int32_t> held(kMemTempAlloc);
        bundles->CollectPendingRequestObjects(held);
        for (int32_t id : held)
            MarkInstanceID(id, *this);
    }
    m_Stack.reserve(m_Table.size());
    if (m_IncludeScriptReferences)
        MemoryManager::Get().BeginCollectionHook();
    GetGlobalCallbacks().unloadingUnusedAssets.Invoke(*this);
    // Pending entries from the end towards the start, each followed by what
    // it pushed; then whatever the roots pushed.
    for (size_t p = m_Pending.size(); p-- > 0;)
    {
        Traverse(m_Pending[p]);
        while (!m_Stack.empty())
        {
            const uint32_t next = m_Stack.back();
            m_Stack.pop_back();
            Traverse(next);
        }
    }
    while (!m_Stack.empty())
    {
        const uint32_t next = m_Stack.back();
        m_Stack.pop_back();
        Traverse(next);
    }
    if (m_IncludeScriptReferences)
        MemoryManager::Get().EndCollectionHook();
}

void UnloadUnusedAssets(bool includeScriptReferences, bool runtimeObjectsAsRoots)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    const uint64_t start = MonotonicTicks();
    const int32_t countBefore = static_cast<int32_t>(registry->GetObjectCount());

    GenericSlowGarbageCollector collector;
    collector.m_IncludeScriptReferences = includeScriptReferences;
    collector.FindLiveObjects(runtimeObjectsAsRoots);
    collector.FilterAndSeed();
    const uint64_t found = MonotonicTicks();
    collector.CreateObjectMapping();
    const uint64_t mapped = MonotonicTicks();
    collector.MarkObjects();
    const uint64_t marked = MonotonicTicks();

    if (static_cast<int32_t>(registry->GetObjectCount()) != countBefore)
        LOG_ERROR("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes.");

    dynamic_array<int32_t> unused(kMemTempAlloc);
    dynamic_array<int32_t> scriptComponents(kMemTempAlloc);
    for (const GenericSlowGarbageCollector::Entry& entry : collector.m_Table)
    {
        if ((entry.bits & GenericSlowGarbageCollector::kMarkedBit) != 0)
            continue;
        unused.push_back(entry.object->GetInstanceID());
        if (IsScriptComponentClass(*entry.object))
            scriptComponents.push_back(entry.object->GetInstanceID());
    }
    for (int32_t id : scriptComponents)
        if (Object* alive = registry->Find(id))
            static_cast<MonoBehaviour*>(alive)->WillUnloadScriptableObject();
    BatchDeleteObjects(unused.data(), static_cast<int32_t>(unused.size()));
    const uint64_t deleted = MonotonicTicks();

    const int32_t countAfter = static_cast<int32_t>(registry->GetObjectCount());
    ConsolePrintf("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n", countBefore - countAfter,
                  countAfter);
    ConsolePrintf("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: %f ms)\n\n",
                  TicksToMilliseconds(deleted - start), TicksToMilliseconds(found - start),
                  TicksToMilliseconds(mapped - found), TicksToMilliseconds(marked - mapped),
                  TicksToMilliseconds(deleted - marked));
}
