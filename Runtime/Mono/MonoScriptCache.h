#pragma once
// The per-class record of which engine callbacks a script class implements
// (checked once, when the first holder binds the class), shared by every
// script component and script asset of that class through a counted
// reference. The script manager keeps one record per class.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct ScriptFieldCommandCache;

enum ScriptType : int32_t
{
    kScriptTypeMonoBehaviour = 0,
    kScriptTypeScriptableObject = 1,
    kScriptTypeEditorScriptableObject = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerived = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeClassMissing = -7,
};

enum ScriptMethodSlot : int32_t
{
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotInternalAwake = 4,
    kSlotStart = 5,
    kSlotMain = 6,
    kSlotRenderObject = 7,
    kSlotOnEnable = 8,
    kSlotOnDisable = 9,
    kSlotOnDisableInternal = 10,
    kSlotCoroutineStart = 11,
    kSlotCoroutineMain = 12,
    kSlotOnRenderImage = 13,
    kSlotOnDrawGizmos = 14,
    kSlotOnGUI = 15,
    kSlotOnValidate = 16,
    kSlotOnDestroy = 17,
    kSlotOnAudioFilterRead = 18,
    kSlotOnDidApplyAnimationProperties = 19,
    kSlotFirstAnimatorState = 20, // 20-26: the animation module's
    kNamedSlotCount = 27,
};

// Replaces a found method (or answers null to drop it).
typedef ScriptingMethodPtr (*ScriptMethodValidator)(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* owner);

class MonoScriptCache
{
public:
    // The holders' record for the class (the script manager's, or a new
    // one). No reference is added: callers Retain. A non-zero order
    // overwrites the stored one.
    static MonoScriptCache* GetOrCreate(ScriptingClassPtr klass, Object* owner, int32_t executionOrder);
    void Retain();
    void Release();
    // GetOrCreate and Retain as one step: a record found in the script
    // manager's map is counted before another thread's release can free it.
    static MonoScriptCache* Acquire(ScriptingClassPtr klass, Object* owner, int32_t executionOrder);

    static bool IsValidScriptType(int32_t type) { return type >= 0 && type <= 2; }
    // The warning a holder logs for an invalid type (empty for valid ones).
    static core::string ScriptTypeMessage(int32_t type, const char* className);

    ScriptingClassPtr GetClass() const { return m_Class; }
    int32_t GetScriptType() const { return m_ScriptType; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    uint64_t GetKey() const { return m_Key; }
    int32_t GetReferenceCount() const { return m_ReferenceCount.load(std::memory_order_relaxed); }
    // 27 named slots, then one per engine message.
    const ScriptingMethodPtr* GetMethods() const { return m_Methods.data(); }
    size_t GetMethodCount() const { return m_Methods.size(); }
    ScriptingMethodPtr GetMethod(int32_t slot) const
    {
        return slot >= 0 && size_t(slot) < m_Methods.size() ? m_Methods[slot] : nullptr;
    }

    // Builds a record without the script manager (no reference yet).
    static MonoScriptCache* Build(ScriptingClassPtr klass, Object* owner, int32_t executionOrder);
    // The script manager lets go of its map's reference (at its end).
    void DropMapReference();

    // The class's field-command lists: null until the first transfer of one
    // of its objects, then installed once by compare-and-swap.
    std::atomic<ScriptFieldCommandCache*>& GetFieldCommandCacheSlot() { return m_FieldCommands; }

private:
    MonoScriptCache() = default;
    ~MonoScriptCache();

    // Holders' references, plus one while the script manager's map holds
    // the record.
    std::atomic<int32_t> m_ReferenceCount{0};
    bool m_InMap = false;
    ScriptingClassPtr m_Class = nullptr;
    dynamic_array<ScriptingMethodPtr> m_Methods;
    int32_t m_ScriptType = kScriptTypeNotInitialized;
    uint64_t m_Key = 0;
    int32_t m_ExecutionOrder = 0;
    std::atomic<ScriptFieldCommandCache*> m_FieldCommands{nullptr};
};

// One row of the named-slot table (the animation module fills 20-26).
void RegisterScriptMessageSlot(int32_t slot, ScriptMethodValidator validator, const char* name);
const char* GetScriptMessageSlotName(int32_t slot);

// Exactly `count` parameters, each of the expected class or a base of it
// (System.Object accepts anything); logs the script error otherwise.
bool ValidateMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                              int32_t count, Object* owner);
ScriptingMethodPtr ValidateOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* owner);
ScriptingMethodPtr ValidateOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* owner);

// A method whose return type is an enumerator.
bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method);
