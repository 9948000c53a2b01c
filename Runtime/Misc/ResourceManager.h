#pragma once
// The assets a game loads by path at run time: the build lists them in this
// global manager (slot 12) as lower-case paths mapped to object references,
// with, per asset, the objects it needs, so that a load brings in the
// asset's scripts first and then everything else. Read with the global
// managers at start-up; unchanged afterwards.
#include <cstdint>
#include <utility>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

// One stored "pair" of the container: a resource path and its object.
struct ResourcePathEntry
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    core::string first;
    PPtr<Object> second;
};

struct ResourceManager_Dependency
{
    static const char* GetTypeString() { return "ResourceManager_Dependency"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    PPtr<Object> m_Object;
    dynamic_array<PPtr<Object>> m_Dependencies;
};

class ResourceManager : public GlobalGameManager
{
public:
    typedef const ResourcePathEntry* Iterator;
    typedef std::pair<Iterator, Iterator> Range;

    explicit ResourceManager(MemLabelId label, ObjectCreationMode mode);

    // The entries whose key equals the path with A-Z lowered, in the order
    // they were read. A key holding upper-case letters is never found.
    Range GetPathRange(const char* path) const;
    // Every entry in key order.
    Range GetAll() const;
    // Loads the dependency closure of one asset: every script of it first,
    // then the rest. Cycles end; long chains do not recurse.
    void PreloadDependencies(int32_t instanceID);

    // Container by key (stable: equal keys keep their order), dependencies
    // by object id. Run after every read.
    void SortAfterRead();

    bool ExcludedFromReferenceWalk() const override { return true; }

    // Hooks of the dependency walk (tests replace them): the class of an
    // object without loading it, and resolving (loading) it.
    typedef const TypeRecord* (*ClassQuery)(int32_t instanceID);
    typedef Object* (*Resolver)(int32_t instanceID);
    static void SetWalkHooks(ClassQuery classQuery, Resolver resolver);

    // Kept sorted by SortAfterRead.
    dynamic_array<ResourcePathEntry> m_Container;
    dynamic_array<ResourceManager_Dependency> m_DependentAssets;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void Walk(int32_t instanceID, bool scriptsOnly);
    const ResourceManager_Dependency* FindDependencies(int32_t instanceID) const;
};

// The manager in slot 12 (null before the global managers load).
ResourceManager* GetResourceManager();
