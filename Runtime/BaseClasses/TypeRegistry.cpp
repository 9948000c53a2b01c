#include "Runtime/BaseClasses/TypeRegistry.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
RuntimeTypeArray g_RuntimeTypes;
TypeRegistry* g_TypeRegistry = nullptr;

// Registrations made before the registry exists (static initialisation), in
// registration order: a class's descriptor (borrowed), or a non-object record
// that already holds its own fields. Zero-initialised, so any static
// initialiser finds it ready.
struct PendingRegistration
{
    const TypeRegistrationDescriptor* descriptor;
    TypeRecord* nonObjectRecord;
};
constexpr size_t kMaxPending = 2 * kMaxRuntimeTypes;
PendingRegistration g_Pending[kMaxPending];
size_t g_PendingCount = 0;

void AddPending(const TypeRegistrationDescriptor* descriptor, TypeRecord* nonObjectRecord)
{
    BRUME_ASSERT(g_PendingCount < kMaxPending);
    if (g_PendingCount < kMaxPending)
        g_Pending[g_PendingCount++] = PendingRegistration{descriptor, nonObjectRecord};
}

constexpr TypeRecord MakeNonObjectRecord(int32_t classID, const char* name)
{
    return TypeRecord{nullptr, nullptr, name, "", "undefined", classID, 0, kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0};
}
}

namespace NonObjectTypes
{
TypeRecord Int;
TypeRecord Bool;
TypeRecord Float;
TypeRecord MonoObject;
TypeRecord Collision;
TypeRecord Vector3f;
TypeRecord RootMotionData;
TypeRecord Collision2D;
TypeRecord AudioMixerLiveUpdateFloat;
TypeRecord AudioMixerLiveUpdateBool;
TypeRecord Polygon2D;
TypeRecord Void;
}

namespace
{
// The core module registers its non-object types before its classes.
const TypeRegistrationDescriptor kNonObjectDescriptors[] = {
    {MakeNonObjectRecord(100000, "int"), &NonObjectTypes::Int, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100001, "bool"), &NonObjectTypes::Bool, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100002, "float"), &NonObjectTypes::Float, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100003, "MonoObject"), &NonObjectTypes::MonoObject, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100004, "Collision"), &NonObjectTypes::Collision, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100005, "Vector3f"), &NonObjectTypes::Vector3f, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100006, "RootMotionData"), &NonObjectTypes::RootMotionData, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100007, "Collision2D"), &NonObjectTypes::Collision2D, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100008, "AudioMixerLiveUpdateFloat"), &NonObjectTypes::AudioMixerLiveUpdateFloat, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100009, "AudioMixerLiveUpdateBool"), &NonObjectTypes::AudioMixerLiveUpdateBool, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100010, "Polygon2D"), &NonObjectTypes::Polygon2D, nullptr, nullptr, nullptr},
    {MakeNonObjectRecord(100011, "void"), &NonObjectTypes::Void, nullptr, nullptr, nullptr},
};

struct RegisterNonObjectTypes
{
    RegisterNonObjectTypes()
    {
        for (const TypeRegistrationDescriptor& d : kNonObjectDescriptors)
            TypeRegistry::RegisterType(d);
    }
} g_RegisterNonObjectTypes;
}

TypeRegistry::TypeRegistry(RuntimeTypeArray* runtimeTypes)
    : m_RuntimeTypes(runtimeTypes), m_NameMap(kMemBaseObject), m_ClassIdMap(kMemBaseObject), m_Placeholders(kMemBaseObject)
{
}

TypeRegistry::~TypeRegistry()
{
    for (auto& entry : m_Placeholders)
        BRUME_DELETE(entry.second, kMemBaseObject);
    m_Placeholders.clear_dealloc();
    m_RuntimeTypes->count = 0;
}

void TypeRegistry::RegisterType(const TypeRegistrationDescriptor& descriptor)
{
    if (g_TypeRegistry != nullptr)
    {
        g_TypeRegistry->Insert(descriptor);
        return;
    }
    AddPending(&descriptor, nullptr);
}

void TypeRegistry::RegisterNonObjectType(int32_t classID, TypeRecord* record, const char* name, const char* classNamespace)
{
    TypeRecord init = MakeNonObjectRecord(classID, name);
    init.classNamespace = classNamespace;
    TypeRegistrationDescriptor descriptor{init, record, nullptr, nullptr, nullptr};
    // The registry keeps pointers to the record, not to the descriptor: the
    // record itself waits for the registry.
    if (g_TypeRegistry != nullptr)
        g_TypeRegistry->Insert(descriptor);
    else
    {
        *record = init;
        AddPending(nullptr, record);
    }
}

TypeRegistry* TypeRegistry::Get()
{
    return g_TypeRegistry;
}

const RuntimeTypeArray& TypeRegistry::GetRuntimeTypes()
{
    return g_RuntimeTypes;
}

void TypeRegistry::CreateGlobal()
{
    if (g_TypeRegistry != nullptr)
        return;
    g_TypeRegistry = BRUME_NEW(TypeRegistry, kMemBaseObject)(&g_RuntimeTypes);
    for (size_t i = 0; i < g_PendingCount; ++i)
    {
        const PendingRegistration& pending = g_Pending[i];
        if (pending.descriptor != nullptr)
            g_TypeRegistry->Insert(*pending.descriptor);
        else
            g_TypeRegistry->Insert(TypeRegistrationDescriptor{*pending.nonObjectRecord, pending.nonObjectRecord, nullptr,
                                                              nullptr, nullptr});
    }
}

void TypeRegistry::DestroyGlobal()
{
    BRUME_DELETE(g_TypeRegistry, kMemBaseObject);
    g_TypeRegistry = nullptr;
}

void TypeRegistry::Insert(const TypeRegistrationDescriptor& descriptor)
{
    const TypeRecord& init = descriptor.init;
    auto existing = m_ClassIdMap.find(init.classID);
    if (existing != m_ClassIdMap.end() && existing->second != descriptor.type)
    {
        LOG_ERROR("ClassID %d (%s) conflicts with that of another class (%s). Please resolve the conflict.", init.classID,
                  init.className, existing->second->className);
    }

    TypeRecord* record = descriptor.type;
    *record = init;
    if (existing != m_ClassIdMap.end())
        existing->second = record;
    else
        m_ClassIdMap.insert(init.classID, record);

    if (descriptor.initializeClass != nullptr || descriptor.postInitializeClass != nullptr || descriptor.cleanupClass != nullptr)
        m_ClassCallbacks[init.classID] = {descriptor.initializeClass, descriptor.postInitializeClass, descriptor.cleanupClass};

    auto named = m_NameMap.find(init.className);
    if (named != m_NameMap.end())
        named->second = record;
    else
        m_NameMap.insert(init.className, record);
}

const TypeRecord* TypeRegistry::FindByClassId(int32_t classID) const
{
    auto it = m_ClassIdMap.find(classID);
    return it != m_ClassIdMap.end() ? it->second : nullptr;
}

const TypeRecord* TypeRegistry::GetUnregisteredPlaceholder(int32_t classID)
{
    {
        ReadWriteLock::AutoReadLock lock(m_PlaceholderLock);
        auto it = m_Placeholders.find(classID);
        if (it != m_Placeholders.end())
            return it->second;
    }
    TypeRecord* made = BRUME_NEW(TypeRecord, kMemBaseObject)(TypeRecord{
        nullptr, nullptr, "[UNREGISTERED]", "", "undefined", classID, -1, kUndefinedRuntimeTypeIndex, 0, 0, 0, {0, 0}, nullptr, 0});
    ReadWriteLock::AutoWriteLock lock(m_PlaceholderLock);
    auto inserted = m_Placeholders.insert(classID, made);
    if (!inserted.second)
        BRUME_DELETE(made, kMemBaseObject); // another thread was first
    return inserted.first->second;
}

const TypeRecord* TypeRegistry::FindByName(const char* name, bool ignoreCase) const
{
    if (name == nullptr)
        return nullptr;
    if (!ignoreCase)
    {
        auto it = m_NameMap.find(name);
        return it != m_NameMap.end() ? it->second : nullptr;
    }
    for (const auto& entry : m_NameMap)
    {
        if (StringCompareIgnoreCase(entry.first, name) == 0)
            return entry.second;
    }
    return nullptr;
}

namespace
{
struct TypeNode
{
    TypeRecord* record;
    std::vector<size_t> children; // ascending class name
};

class TypeForest
{
public:
    size_t Add(TypeRecord* record)
    {
        for (size_t i = 0; i < m_Nodes.size(); ++i)
            if (m_Nodes[i].record == record)
                return i;
        size_t baseNode = SIZE_MAX;
        if (record->base != nullptr)
            baseNode = Add(const_cast<TypeRecord*>(record->base));
        size_t self = m_Nodes.size();
        m_Nodes.push_back({record, {}});
        if (baseNode != SIZE_MAX)
        {
            std::vector<size_t>& siblings = m_Nodes[baseNode].children;
            auto at = siblings.begin();
            while (at != siblings.end() && std::strcmp(m_Nodes[*at].record->className, record->className) < 0)
                ++at;
            siblings.insert(at, self);
        }
        return self;
    }

    uint32_t Number(size_t node, uint32_t next, RuntimeTypeArray& out)
    {
        TypeRecord* record = m_Nodes[node].record;
        uint32_t index = next++;
        record->runtimeTypeIndex = index;
        if (index < kMaxRuntimeTypes)
            out.types[index] = record;
        for (size_t child : m_Nodes[node].children)
            next = Number(child, next, out);
        record->descendantCount = next - index;
        return next;
    }

    std::vector<TypeNode> m_Nodes;
};
}

void TypeRegistry::InitializeAllTypes()
{
    TypeForest forest;
    if (const TypeRecord* object = FindByClassId(0))
        forest.Add(const_cast<TypeRecord*>(object));
    for (auto& entry : m_ClassIdMap)
        forest.Add(entry.second);

    for (TypeNode& node : forest.m_Nodes)
        node.record->runtimeTypeIndex = kUndefinedRuntimeTypeIndex;

    uint32_t total = 0;
    for (size_t i = 0; i < forest.m_Nodes.size(); ++i)
    {
        if (forest.m_Nodes[i].record->runtimeTypeIndex == kUndefinedRuntimeTypeIndex)
            total = forest.Number(i, total, *m_RuntimeTypes);
    }
    BRUME_ASSERT_MSG(total <= kMaxRuntimeTypes, "%u types registered, at most %u fit", total, kMaxRuntimeTypes);
    m_RuntimeTypes->count = total < kMaxRuntimeTypes ? total : kMaxRuntimeTypes;
}

void TypeRegistry::CallInitializeClass()
{
    for (auto& entry : m_ClassCallbacks)
        if (entry.second.initialize != nullptr)
            entry.second.initialize();
}

void TypeRegistry::CallPostInitializeClass()
{
    for (auto& entry : m_ClassCallbacks)
        if (entry.second.postInitialize != nullptr)
            entry.second.postInitialize();
}

void TypeRegistry::CallCleanupClass()
{
    for (auto it = m_ClassCallbacks.rbegin(); it != m_ClassCallbacks.rend(); ++it)
        if (it->second.cleanup != nullptr)
            it->second.cleanup();
}

const TypeRecord* GetTypeRecordByRuntimeIndex(uint32_t index)
{
    return index < g_RuntimeTypes.count ? g_RuntimeTypes.types[index] : nullptr;
}
