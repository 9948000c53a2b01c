#include "Runtime/BaseClasses/Object.h"

#include <algorithm>
#include <atomic>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/PersistentManager.h"

TypeRecord Object::s_TypeRecord;
TypeRecord EditorExtension::s_TypeRecord;

namespace
{
const TypeRegistrationDescriptor kObjectDescriptor = {
    {nullptr, nullptr, "Object", "", "Core", 0, static_cast<int32_t>(sizeof(Object)), kUndefinedRuntimeTypeIndex, 0, 1, 0, {0, 0}, nullptr, 0},
    &Object::s_TypeRecord, nullptr, nullptr, nullptr};
const TypeRegistrationDescriptor kEditorExtensionDescriptor = {
    {&Object::s_TypeRecord, nullptr, "EditorExtension", "", "Core", 18, static_cast<int32_t>(sizeof(EditorExtension)),
     kUndefinedRuntimeTypeIndex, 0, 1, 0, {0, 0}, nullptr, 0},
    &EditorExtension::s_TypeRecord, nullptr, nullptr, nullptr};
const ObjectClassRegistration g_ObjectRegistration(kObjectDescriptor);
const ObjectClassRegistration g_EditorExtensionRegistration(kEditorExtensionDescriptor);

std::atomic<uint32_t> g_DisallowedCallFlags{0};
// Nothing in the player clears it; edit-time paths test it.
bool g_WorldPlaying = true;

void InsertLocked(Object* obj)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    Mutex::AutoLock lock(registry->GetLock());
    registry->Insert(obj);
}

void RemoveDestroyAndFree(Object* obj)
{
    MemLabelId label = obj->GetMemoryLabel();
    ObjectRegistry::Get()->Remove(obj);
    BRUME_DELETE(obj, label);
}
}

ObjectClassRegistration::ObjectClassRegistration(const TypeRegistrationDescriptor& descriptor)
{
    TypeRegistry::RegisterType(descriptor);
}

Object::Object(MemLabelId label, ObjectCreationMode)
    : m_InstanceID(0), m_Bits((label.identifier & kMemLabelMask) | 0xffe00000u), m_EventList(nullptr)
{
}

Object::~Object() = default;

void Object::SetHideFlags(uint32_t value)
{
    SetHideFlagsBits(value);
}

void Object::SetIsPersistent(bool persistent)
{
    if (persistent)
        m_Bits |= kPersistentBit;
    else
        m_Bits &= ~kPersistentBit;
}

void Object::SetManagedWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper != nullptr)
    {
        m_ScriptingHandle.AcquireStrong(wrapper);
        return;
    }
    if (!m_ScriptingHandle.HasHandle())
        return;
    // The scripting side sees a destroyed object from now on.
    if (ScriptingObjectPtr held = m_ScriptingHandle.Resolve())
        ScriptingObjectSetCachedPtr(held, nullptr);
    m_ScriptingHandle.Release();
}

const char* Object::GetClassName() const
{
    const TypeRecord* type = GetTypeRecordByRuntimeIndex(GetRuntimeTypeIndex());
    return type != nullptr ? type->className : GetTypeRecord()->className;
}

void Object::RefreshTypeIndex(Object* obj)
{
    obj->SetRuntimeTypeIndex(obj->GetTypeRecord()->runtimeTypeIndex);
}

void Object::RegisterNewInstanceUnlocked(Object* obj)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    obj->m_InstanceID = registry->NextRuntimeInstanceID();
    RefreshTypeIndex(obj);
    registry->Insert(obj);
}

void Object::RegisterNewInstance(Object* obj)
{
    Mutex::AutoLock lock(ObjectRegistry::Get()->GetLock());
    RegisterNewInstanceUnlocked(obj);
}

void Object::RegisterExistingInstance(Object* obj)
{
    InsertLocked(obj);
}

void Object::RegisterExistingInstanceUnlocked(Object* obj)
{
    RefreshTypeIndex(obj);
    ObjectRegistry::Get()->Insert(obj);
}

Object* Object::Produce(const TypeRecord* expectedType, const TypeRecord* type, int32_t instanceID, MemLabelId label,
                        ObjectCreationMode mode)
{
    if (type == nullptr || type->factory == nullptr)
        return nullptr;
    Object* obj = type->factory(label, mode);
    if (obj == nullptr)
        return nullptr;

    if (instanceID != 0)
    {
        obj->m_InstanceID = instanceID;
        RefreshTypeIndex(obj);
        if (mode == kCreateObjectDefaultNoLock)
            ObjectRegistry::Get()->Insert(obj);
        else if (mode == kCreateObjectDefault)
            InsertLocked(obj);
    }
    else if (mode == kCreateObjectDefaultNoLock)
        RegisterNewInstanceUnlocked(obj);
    else
        RegisterNewInstance(obj);

    if (expectedType != nullptr && !obj->IsDerivedFrom(expectedType))
    {
        obj->ResetToDefaults();
        DestroyAndFree(obj);
        return nullptr;
    }
    return obj;
}

void Object::DestroyAndFree(Object* obj)
{
    if (obj == nullptr)
        return;
    PersistentManager* persistent = GetPersistentManager();
    if (obj->IsPersistent() && persistent != nullptr)
        persistent->ForgetPersistentObject(obj->GetInstanceID(), true);
    {
        Mutex::AutoLock lock(ObjectRegistry::Get()->GetLock());
        PrepareDelete(obj);
    }
    FinishDelete(obj);
}

void Object::PrepareDelete(Object* obj)
{
    ObjectRegistry::Get()->Remove(obj);
}

void Object::FinishDelete(Object* obj)
{
    MemLabelId label = obj->GetMemoryLabel();
    BRUME_DELETE(obj, label);
}

void Object::DeleteFromRegistry(Object* obj)
{
    if (obj == nullptr)
        return;
    Mutex::AutoLock lock(ObjectRegistry::Get()->GetLock());
    RemoveDestroyAndFree(obj);
}

void Object::DeleteFromRegistryUnlocked(Object* obj)
{
    if (obj != nullptr)
        RemoveDestroyAndFree(obj);
}

void Object::DeleteUnregistered(Object* obj)
{
    if (obj == nullptr)
        return;
    MemLabelId label = obj->GetMemoryLabel();
    BRUME_DELETE(obj, label);
}

Object* Object::FindObjectByInstanceId(int32_t instanceID, uint32_t options)
{
    if ((options & 1) == 0)
        return PPtr<Object>::Resolve(instanceID);
    Object* found;
    {
        ObjectRegistry* registry = ObjectRegistry::Get();
        Mutex::AutoLock lock(registry->GetLock());
        found = registry->Find(instanceID);
    }
    PersistentManager* persistent = GetPersistentManager();
    if (found == nullptr && instanceID != 0 && persistent != nullptr)
        found = persistent->FindCompletedQueuedObject(instanceID);
    return found;
}

void Object::FindAllObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& out, bool sortById)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    size_t first = out.size();
    size_t total = 0;
    for (uint32_t i = type->runtimeTypeIndex, end = i + type->descendantCount; i < end; ++i)
        total += registry->GetTypeSet(i).size();
    out.reserve(first + total);
    for (uint32_t i = type->runtimeTypeIndex, end = i + type->descendantCount; i < end; ++i)
        for (Object* obj : registry->GetTypeSet(i))
            out.push_back(obj);
    if (sortById)
        std::sort(out.begin() + first, out.end(),
                  [](const Object* a, const Object* b) { return a->GetInstanceID() < b->GetInstanceID(); });
}

void Object::FindAllObjectIdsOfType(const TypeRecord* type, dynamic_array<int32_t>& out, bool sortById)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    size_t first = out.size();
    for (uint32_t i = type->runtimeTypeIndex, end = i + type->descendantCount; i < end; ++i)
        for (Object* obj : registry->GetTypeSet(i))
            out.push_back(obj->GetInstanceID());
    if (sortById)
        std::sort(out.begin() + first, out.end());
}

int32_t Object::GetOffsetOfInstanceIdMember()
{
    return 8;
}

Object* ObjectLoadByInstanceId(int32_t instanceID)
{
    PersistentManager* persistent = GetPersistentManager();
    if (instanceID <= 0 || persistent == nullptr)
        return nullptr;
    return persistent->LoadObjectById(instanceID);
}

void DestroyObjectById(int32_t instanceID, bool forget)
{
    PersistentManager* persistent = GetPersistentManager();
    if (forget && persistent != nullptr)
        persistent->ForgetPersistentObject(instanceID, false);
    ObjectRegistry* registry = ObjectRegistry::Get();
    Mutex::AutoLock lock(registry->GetLock());
    if (Object* obj = registry->Find(instanceID))
        RemoveDestroyAndFree(obj);
}

Object* ResolveInstanceId(int32_t instanceID, bool threaded)
{
    // Under NoReferenceLoading: the object is made now and read before the
    // batch that needs it is activated.
    if (threaded)
    {
        PersistentManager* persistent = GetPersistentManager();
        if (persistent != nullptr)
            return persistent->ProduceReferencedObject(instanceID, 0);
        return Object::FindObjectByInstanceId(instanceID, 1);
    }
    if (instanceID == 0)
        return nullptr;
    if (Object* found = ObjectRegistry::Get()->Find(instanceID))
        return found;
    return ObjectLoadByInstanceId(instanceID);
}

bool InstanceIdExistsOrLoadable(int32_t instanceID)
{
    if (ObjectRegistry::Get()->Find(instanceID) != nullptr)
        return true;
    PersistentManager* persistent = GetPersistentManager();
    return instanceID != 0 && persistent != nullptr && persistent->IsPersistentObjectAvailable(instanceID);
}

void RemoveLoadedInstanceIds(int32_t* ids, int32_t count)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    for (int32_t i = 0; i < count; ++i)
        if (registry->Find(ids[i]) != nullptr)
            ids[i] = 0;
}

FileLocalReference PersistentIdFromInstanceId(int32_t instanceID)
{
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr ? persistent->LocalReferenceForInstanceId(instanceID) : FileLocalReference{0, 0};
}

int32_t InstanceIdFromPersistentId(int32_t fileID, int64_t pathID)
{
    PersistentManager* persistent = GetPersistentManager();
    return persistent != nullptr ? persistent->InstanceIdForLocalReference(-1, FileLocalReference{fileID, pathID}, 0) : 0;
}

uint32_t GetDisallowedCallFlags()
{
    return g_DisallowedCallFlags.load(std::memory_order_relaxed);
}

uint32_t ExchangeDisallowedCallFlags(uint32_t flags)
{
    return g_DisallowedCallFlags.exchange(flags, std::memory_order_relaxed);
}

bool IsWorldPlaying()
{
    return g_WorldPlaying;
}

void SetWorldPlaying(bool playing)
{
    g_WorldPlaying = playing;
}
