#pragma once
// The type registry: lookups by class id and name, runtime type index
// assignment, class callbacks and placeholder records for unknown class ids.
#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/GfxDevice/metal/ReadWriteLock.h"

class TypeRegistry
{
public:
    // `runtimeTypes` is borrowed (the process-wide registry uses a static
    // block; tests pass their own).
    explicit TypeRegistry(RuntimeTypeArray* runtimeTypes);
    ~TypeRegistry();
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // Static registration entry: inserts into the process-wide registry, or
    // keeps the descriptor (borrowed, must be static) until that registry is
    // created at runtime start.
    static void RegisterType(const TypeRegistrationDescriptor& descriptor);
    // A type without base, factory or size, in module "undefined".
    static void RegisterNonObjectType(int32_t classID, TypeRecord* record, const char* name, const char* classNamespace);

    // The process-wide registry; null before runtime start and after cleanup.
    static TypeRegistry* Get();
    static const RuntimeTypeArray& GetRuntimeTypes();
    // Creates and destroys the process-wide registry (the object registry's
    // start-up and cleanup callbacks call these).
    static void CreateGlobal();
    static void DestroyGlobal();

    void Insert(const TypeRegistrationDescriptor& descriptor);

    const TypeRecord* FindByClassId(int32_t classID) const;
    const TypeRecord* GetUnregisteredPlaceholder(int32_t classID);
    const TypeRecord* FindByName(const char* name, bool ignoreCase = false) const;
    template<typename Array>
    void FindAllDerivedClasses(const TypeRecord* type, Array& out, bool onlyNonAbstract) const
    {
        for (uint32_t i = type->runtimeTypeIndex, end = i + type->descendantCount; i < end; ++i)
        {
            const TypeRecord* t = m_RuntimeTypes->types[i];
            if (!onlyNonAbstract || !t->isAbstract)
                out.push_back(t);
        }
    }

    void InitializeAllTypes();
    void CallInitializeClass();
    void CallPostInitializeClass();
    void CallCleanupClass();

    const RuntimeTypeArray& GetRuntimeTypeArray() const { return *m_RuntimeTypes; }
    size_t GetRegisteredCount() const { return m_ClassIdMap.size(); }

private:
    struct ClassCallbacks
    {
        TypeClassCallback initialize;
        TypeClassCallback postInitialize;
        TypeClassCallback cleanup;
    };

    RuntimeTypeArray* m_RuntimeTypes;
    std::map<int32_t, ClassCallbacks> m_ClassCallbacks;
    core::hash_map<const char*, TypeRecord*> m_NameMap;
    core::hash_map<int32_t, TypeRecord*> m_ClassIdMap;
    ReadWriteLock m_PlaceholderLock;
    core::hash_map<int32_t, TypeRecord*> m_Placeholders;
};

