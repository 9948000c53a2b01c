#pragma once
// Object: the base of every engine-managed thing (assets, game objects,
// components, managers). Each live object is named by an instance id and
// registered in the process-wide object registry.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/TypeRecord.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"

#include "serialize/FileLocalReference.h"
#include "serialize/TransferFwd.h"

struct ObjectEventNode;

// Registration boilerplate of object classes. In the class body:
//   BRUME_DECLARE_OBJECT_CLASS
// and in its .cpp (class, base, name, namespace, class id, abstract, class
// callbacks initialise / post-initialise / cleanup):
//   BRUME_IMPLEMENT_OBJECT_CLASS(GameObject, EditorExtension, "GameObject", "", 1, false, Init, nullptr, Cleanup)
#define BRUME_DECLARE_OBJECT_CLASS                                                                                     \
public:                                                                                                                \
    const TypeRecord* GetTypeRecord() const override { return &s_TypeRecord; }                                        \
    static TypeRecord s_TypeRecord;

// Why AfterLoad is called.
enum AfterLoadMode : int32_t
{
    kAfterLoadDefault = 0,
    kAfterLoadFromFile = 3,      // loaded through a reference or integrated after loading
    kAfterLoadCreated = 4,       // component added, object instantiated or created at run time
    kAfterLoadActivated = 8,     // made active through its game object
};

// Bits of the process-wide call-restriction word.
enum DisallowedCallFlags : uint32_t
{
    kDisallowImmediateDestroy = 1u << 0, // physics and animation-event callbacks, OnValidate
    kDisallowSendMessage = 1u << 2,      // Awake, CheckConsistency, OnValidate
};

class Object
{
public:
    // Flags word layout.
    static constexpr uint32_t kMemLabelMask = 0xfff;
    static constexpr uint32_t kHideFlagsShift = 13;
    static constexpr uint32_t kHideFlagsMask = 0x7f;
    static constexpr uint32_t kPersistentBit = 1u << 20;
    static constexpr uint32_t kTypeIndexShift = 21;

    explicit Object(MemLabelId label, ObjectCreationMode mode);
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    // Called by the registry while the object is being removed.
    virtual void PrepareForDestroy() {}
    virtual void AfterLoad(AfterLoadMode) {}
    // The part of post-load work that may run on the loading thread.
    virtual void AfterLoadThreaded() {}
    virtual void CheckConsistency() {}
    virtual void ResetToDefaults() {}
    virtual void ResetDependentDefaults() {}
    virtual bool IsScriptBehaviour() const { return false; }
    virtual const TypeRecord* GetTypeRecord() const { return &s_TypeRecord; }
    virtual const char* GetName() const { return ""; }
    virtual void SetName(const char*) {}
    virtual bool ExcludedFromReferenceWalk() const { return false; }
    virtual void SetHideFlags(uint32_t value);
    virtual size_t GetExtraMemoryBytes() const { return 0; }
    // Binds (non-null) or detaches (null) the scripting wrapper.
    virtual void SetManagedWrapper(ScriptingObjectPtr wrapper);
    virtual bool HasScriptDefinedFields() const { return false; }
    // The five transfer passes; Object itself has no serialized fields.
    virtual void TransferWrite(StreamWriteTransfer&) {}
    virtual void TransferRead(StreamReadTransfer&) {}
    virtual void TransferRemap(RemapTransfer&) {}
    virtual void TransferTypeTree(TypeTreeTransfer&) {}
    virtual void TransferTolerantRead(SafeReadTransfer&) {}
    // The Object part of every class's serialized fields: nothing.
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(int32_t id) { m_InstanceID = id; }
    uint32_t GetRuntimeTypeIndex() const { return m_Bits >> kTypeIndexShift; }
    MemLabelId GetMemoryLabel() const { return MemLabelId{static_cast<MemLabelIdentifier>(m_Bits & kMemLabelMask)}; }
    uint32_t GetHideFlags() const { return (m_Bits >> kHideFlagsShift) & kHideFlagsMask; }
    bool IsPersistent() const { return (m_Bits & kPersistentBit) != 0; }
    void SetIsPersistent(bool persistent);
    uint32_t GetFlagsWord() const { return m_Bits; }
    // Range test on the runtime type index.
    bool IsDerivedFrom(const TypeRecord* type) const { return type->ContainsRuntimeIndex(GetRuntimeTypeIndex()); }
    template<typename T>
    bool Is() const { return IsDerivedFrom(TypeOf<T>()); }
    // The class name of the runtime type (from the runtime type array).
    const char* GetClassName() const;

    ScriptingGCHandle& GetScriptingHandle() { return m_ScriptingHandle; }
    // The wrapper, or null when the object has none.
    ScriptingObjectPtr GetCachedScriptingObject() const { return m_ScriptingHandle.Resolve(); }
    ObjectEventNode*& GetEventListHead() { return m_EventList; }

    // Registration.
    static void RegisterNewInstance(Object* obj);
    static void RegisterNewInstanceUnlocked(Object* obj);
    static void RegisterExistingInstance(Object* obj);
    static void RegisterExistingInstanceUnlocked(Object* obj);
    static void RefreshTypeIndex(Object* obj);

    // Creates an object of `type`; null when the type has no factory, or
    // (after destroying it) when the result is not `expectedType` or derived.
    static Object* Produce(const TypeRecord* expectedType, const TypeRecord* type, int32_t instanceID, MemLabelId label,
                           ObjectCreationMode mode);

    // Destruction: unregister, destroy, free with the object's own label.
    // PrepareDelete then FinishDelete.
    static void DestroyAndFree(Object* obj);
    // First half, with the registry lock held by the caller: the object
    // leaves the id map and its type set, its pre-destroy step runs and its
    // id is cleared. Nothing can find it afterwards.
    static void PrepareDelete(Object* obj);
    // Second half, on any thread once the first has run: destructor, then
    // the memory goes back under the label kept in the flags word.
    static void FinishDelete(Object* obj);
    // The same without telling the persistent manager.
    static void DeleteFromRegistry(Object* obj);
    static void DeleteFromRegistryUnlocked(Object* obj);
    // For objects that were never registered.
    static void DeleteUnregistered(Object* obj);

    // options bit 0: under the registry lock, falling back to loaded but not
    // yet integrated objects (for the loading thread).
    static Object* FindObjectByInstanceId(int32_t instanceID, uint32_t options = 0);
    // Every registered object of `type` and its subclasses, set by set in
    // index order (or by ascending id). Main thread only; no lock.
    static void FindAllObjectsOfType(const TypeRecord* type, dynamic_array<Object*>& out, bool sortById = false);
    static void FindAllObjectIdsOfType(const TypeRecord* type, dynamic_array<int32_t>& out, bool sortById = false);

    // The byte offset the scripting side reads instance ids at.
    static int32_t GetOffsetOfInstanceIdMember();

    static TypeRecord s_TypeRecord;

protected:
    void SetRuntimeTypeIndex(uint32_t index) { m_Bits = (m_Bits & ~(~0u << kTypeIndexShift)) | (index << kTypeIndexShift); }
    void SetHideFlagsBits(uint32_t value)
    {
        m_Bits = (m_Bits & ~(kHideFlagsMask << kHideFlagsShift)) | ((value & kHideFlagsMask) << kHideFlagsShift);
    }

private:
    friend class ObjectRegistry;

    int32_t m_InstanceID;
    uint32_t m_Bits;
    ObjectEventNode* m_EventList;
    ScriptingGCHandle m_ScriptingHandle;
};

// EditorExtension: abstract, adds nothing; GameObject, NamedObject and
// components derive from it.
class EditorExtension : public Object
{
public:
    explicit EditorExtension(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS
};

// Destroys the object of an id (nothing when absent); with `forget`, the
// persistent manager first forgets the id.
void DestroyObjectById(int32_t instanceID, bool forget);
// Loads a file object by id; null for ids of 0 or less.
Object* ObjectLoadByInstanceId(int32_t instanceID);
// `threaded`: the persistent manager's thread-safe lookup-or-load; else the
// main-thread lookup behind PPtr::Resolve (null for 0, the registered object,
// or a load of a file object).
Object* ResolveInstanceId(int32_t instanceID, bool threaded);
bool InstanceIdExistsOrLoadable(int32_t instanceID);
// Zeroes every id of the array that is in the id map.
void RemoveLoadedInstanceIds(int32_t* ids, int32_t count);

// The reference by which the file being written names the object ({0, 0}
// when there is none).
FileLocalReference PersistentIdFromInstanceId(int32_t instanceID);
// The instance id of a reference read from the file being read (0 for a
// null reference or one the file cannot resolve).
int32_t InstanceIdFromPersistentId(int32_t fileID, int64_t pathID);

uint32_t GetDisallowedCallFlags();
// Returns the previous word; callers restore it after their scope.
uint32_t ExchangeDisallowedCallFlags(uint32_t flags);

// True in the running player.
bool IsWorldPlaying();
// True from start; the play state switches it.
void SetWorldPlaying(bool playing);

#include "Runtime/BaseClasses/ObjectFactory.h"
