#include "Runtime/Misc/ResourceManager.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/StringOrder.h"
#include "Runtime/Containers/hash_set.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(ResourceManager, &GlobalGameManager::s_TypeRecord, "ResourceManager", "", 147, false, nullptr, nullptr, nullptr)

namespace
{
const TypeRecord* ClassWithoutLoading(int32_t instanceID)
{
    if (Object* loaded = ObjectRegistry::Get()->Find(instanceID))
        return loaded->GetTypeRecord();
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr ? persistent->ClassOfPersistentObject(instanceID) : nullptr;
}

Object* Resolve(int32_t instanceID)
{
    return ResolveInstanceId(instanceID, false);
}

ResourceManager::ClassQuery g_ClassQuery = ClassWithoutLoading;
ResourceManager::Resolver g_Resolver = Resolve;

bool EntryLess(const ResourcePathEntry& a, const ResourcePathEntry& b)
{
    return StoredKeyLess(a.first, b.first);
}

bool DependencyLess(const ResourceManager_Dependency& a, const ResourceManager_Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

// A "map" node: a 32-bit count, then the pairs.
struct StoredContainer
{
    static const char* GetTypeString() { return "map"; }
    dynamic_array<ResourcePathEntry> pairs;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, 0);
    }
};
}

template<class TransferFunction>
void ResourcePathEntry::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    TRANSFER(second);
}

template<class TransferFunction>
void ResourceManager_Dependency::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_Object);
    TRANSFER(m_Dependencies);
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Container(label), m_DependentAssets(label)
{
}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    StoredContainer container;
    container.pairs.swap(m_Container);
    transfer.Transfer(container, "m_Container");
    container.pairs.swap(m_Container);
    TRANSFER(m_DependentAssets);
    if constexpr (TransferFunction::IsReading())
        SortAfterRead();
}

IMPLEMENT_OBJECT_SERIALIZE(ResourceManager)

void ResourceManager::SortAfterRead()
{
    std::stable_sort(m_Container.begin(), m_Container.end(), EntryLess);
    std::sort(m_DependentAssets.begin(), m_DependentAssets.end(), DependencyLess);
}

ResourceManager::Range ResourceManager::GetPathRange(const char* path) const
{
    ResourcePathEntry key;
    key.first = path;
    for (size_t i = 0; i < key.first.size(); ++i)
    {
        const char c = key.first[i];
        if (c >= 'A' && c <= 'Z')
            key.first[i] = static_cast<char>(c - 'A' + 'a');
    }
    auto range = std::equal_range(m_Container.begin(), m_Container.end(), key, EntryLess);
    return Range(range.first, range.second);
}

ResourceManager::Range ResourceManager::GetAll() const
{
    return Range(m_Container.begin(), m_Container.end());
}

void ResourceManager::SetWalkHooks(ClassQuery classQuery, Resolver resolver)
{
    g_ClassQuery = classQuery != nullptr ? classQuery : ClassWithoutLoading;
    g_Resolver = resolver != nullptr ? resolver : Resolve;
}

const ResourceManager_Dependency* ResourceManager::FindDependencies(int32_t instanceID) const
{
    ResourceManager_Dependency key;
    key.m_Object = PPtr<Object>(instanceID);
    auto it = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, DependencyLess);
    return it != m_DependentAssets.end() && it->m_Object.GetInstanceID() == instanceID ? &*it : nullptr;
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    Walk(instanceID, true);
    Walk(instanceID, false);
}

// Depth first in stored order, as a recursion would visit, on an explicit
// stack: loaded data may chain dependencies arbitrarily deep.
void ResourceManager::Walk(int32_t instanceID, bool scriptsOnly)
{
    struct Frame
    {
        const ResourceManager_Dependency* entry;
        size_t next;
    };
    core::hash_set<int32_t> visited(kMemTempAlloc);
    dynamic_array<Frame> stack(kMemTempAlloc);
    auto enter = [&](int32_t id) {
        if (visited.contains(id))
            return;
        const ResourceManager_Dependency* entry = FindDependencies(id);
        if (entry == nullptr)
            return;
        visited.insert(id);
        stack.push_back(Frame{entry, 0});
    };
    enter(instanceID);
    while (!stack.empty())
    {
        Frame& top = stack.back();
        if (top.next == top.entry->m_Dependencies.size())
        {
            stack.pop_back();
            continue;
        }
        const int32_t dependency = top.entry->m_Dependencies[top.next++].GetInstanceID();
        if (!scriptsOnly)
            g_Resolver(dependency);
        else if (const TypeRecord* type = g_ClassQuery(dependency); type != nullptr && type->classID == MonoScript::s_TypeRecord.classID)
            g_Resolver(dependency);
        enter(dependency);
    }
}

ResourceManager* GetResourceManager()
{
    GameManager* manager = GameManagerTable::GetByIndex(kResourceManagerSlot);
    return manager != nullptr && manager->Is<ResourceManager>() ? static_cast<ResourceManager*>(manager) : nullptr;
}
