#include "Runtime/Misc/AssetReferenceStorage.h"

#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
void MarkStoredReferences(GenericSlowGarbageCollector& collector);

struct StorageHolder
{
    StorageHolder() { GetGlobalCallbacks().unloadingUnusedAssets.Register(&MarkStoredReferences); }
    ~StorageHolder() { GetGlobalCallbacks().unloadingUnusedAssets.Unregister(&MarkStoredReferences); }
    AssetReferenceStorage storage;
};

LazyStatic<StorageHolder> s_Storage(kMemManager, "Managers", "AssetReferenceStorage");

void MarkStoredReferences(GenericSlowGarbageCollector& collector)
{
    if (StorageHolder* holder = s_Storage.GetIfExists())
        holder->storage.MarkReferencedAssets(collector);
}
}

AssetReferenceStorage::AssetReferenceStorage() : m_Counts(kMemAssetReference) {}

void AssetReferenceStorage::AddAssetReference(int32_t instanceID)
{
    if (instanceID != 0)
        ++m_Counts.insert(instanceID, 0).first->second;
}

void AssetReferenceStorage::ReleaseAssetReference(int32_t instanceID)
{
    auto entry = m_Counts.find(instanceID);
    if (entry == m_Counts.end())
        return;
    if (--entry->second <= 0)
        m_Counts.erase(entry);
}

int32_t AssetReferenceStorage::GetReferenceCount(int32_t instanceID) const
{
    auto entry = m_Counts.find(instanceID);
    return entry != m_Counts.end() ? entry->second : 0;
}

void AssetReferenceStorage::MarkReferencedAssets(GenericSlowGarbageCollector& collector) const
{
    for (const auto& entry : m_Counts)
        MarkInstanceID(entry.first, collector);
}

AssetReferenceStorage& GetAssetReferenceStorage()
{
    return s_Storage.Get().storage;
}

AssetReferenceHandle::AssetReferenceHandle(int32_t instanceID) : m_InstanceID(instanceID)
{
    GetAssetReferenceStorage().AddAssetReference(instanceID);
}

AssetReferenceHandle::~AssetReferenceHandle()
{
    if (m_InstanceID != 0)
        GetAssetReferenceStorage().ReleaseAssetReference(m_InstanceID);
}
