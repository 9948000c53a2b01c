#pragma once
// References that keep assets alive for holders that are not engine objects
// (animation playables): a count per asset instance id. The unused-asset
// collection treats every asset with a stored reference as reachable.
// Main thread only.
#include <cstdint>

#include "Runtime/Containers/hash_map.h"

class GenericSlowGarbageCollector;

class AssetReferenceStorage
{
public:
    AssetReferenceStorage();
    // Counts one more reference; 0 is no asset and is ignored.
    void AddAssetReference(int32_t instanceID);
    // The last reference removes the entry; an id without one is ignored.
    void ReleaseAssetReference(int32_t instanceID);
    int32_t GetReferenceCount(int32_t instanceID) const;
    size_t GetEntryCount() const { return m_Counts.size(); }
    // Marks every referenced asset.
    void MarkReferencedAssets(GenericSlowGarbageCollector& collector) const;

private:
    core::hash_map<int32_t, int32_t> m_Counts;
};

// The process-wide storage, made at runtime start with its collection hook
// registered, freed at cleanup with the hook removed.
AssetReferenceStorage& GetAssetReferenceStorage();

// One reference held by a playable: taken on construction, released when the
// handle goes away.
class AssetReferenceHandle
{
public:
    AssetReferenceHandle() = default;
    explicit AssetReferenceHandle(int32_t instanceID);
    ~AssetReferenceHandle();
    AssetReferenceHandle(const AssetReferenceHandle&) = delete;
    AssetReferenceHandle& operator=(const AssetReferenceHandle&) = delete;
    int32_t GetInstanceID() const { return m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
