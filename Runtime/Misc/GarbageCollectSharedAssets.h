#pragma once
// The unused-asset collection: a mark-and-sweep pass over every live engine
// object. Scene components, global managers, objects flagged to stay and the
// roots modules mark from the unused-asset callback list survive with all
// they reach through object references; the rest is deleted in batches.
// Main thread.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "serialize/GenerateIDFunctor.h"

class Object;
class RemapTransfer;

class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    // Entry word: class index in bits 0-28, then marked, persistent, root.
    static constexpr uint32_t kClassMask = (1u << 29) - 1;
    static constexpr uint32_t kMarkedBit = 1u << 29;
    static constexpr uint32_t kPersistentBit = 1u << 30;
    static constexpr uint32_t kRootBit = 1u << 31;

    struct Entry
    {
        Object* object;
        uint32_t bits;
    };

    GenericSlowGarbageCollector();
    ~GenericSlowGarbageCollector() override;

    // The reference callback of the reference pass: marks, returns the id.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override;
    // A candidate reached so far (false for ids outside the collection).
    bool IsMarked(int32_t instanceID) const;

private:
    friend void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector);
    friend void UnloadUnusedAssets(bool includeScriptReferences, bool runtimeObjectsAsRoots);

    void FindLiveObjects(bool runtimeObjectsAsRoots);
    void FilterAndSeed();
    void CreateObjectMapping();
    void MarkEntry(uint32_t index, dynamic_array<uint32_t>& queue);
    void Traverse(uint32_t index);
    void MarkObjects();
    bool SkipsTraversal(uint32_t classIndex);

    dynamic_array<Entry> m_Table;
    dynamic_array<uint32_t> m_Pending;
    dynamic_array<uint32_t> m_Stack;
    core::hash_map<int32_t, uint32_t> m_Mapping;
    // Per class index: known, and excluded from traversal.
    uint64_t m_ClassKnown[16] = {};
    uint64_t m_ClassExcluded[16] = {};
    RemapTransfer* m_Transfer; // owned; reports through GenerateInstanceID
    bool m_IncludeScriptReferences = false;
};

// Marks the object with that id if it is a live candidate not yet marked;
// 0 and ids outside the collection are ignored.
void MarkInstanceID(int32_t instanceID, GenericSlowGarbageCollector& collector);

// The whole pass; prints what it unloaded and how long each phase took.
void UnloadUnusedAssets(bool includeScriptReferences, bool runtimeObjectsAsRoots);
