#pragma once
// MonoBehaviour: the native component behind every game script (and every
// scriptable object, which has no game object). It binds one scripting
// object of the script's class and turns the engine's lifecycle and frame
// phases into calls of the methods the class implements (read from the
// class's MonoScriptCache). Coroutines, calls by name, engine messages and
// delayed invokes work on it too. Main thread only.
#include <cstdint>

#include "Runtime/Animation/IAnimationBinding.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class AudioCustomFilter;
class MonoScript;
class MonoScriptCache;
struct ObjectGUIState;
namespace audiokit
{
class DSP;
}
struct NativeCoroutine;
struct MessageData;

constexpr int32_t kMonoBehaviourClassId = 114;

// Links of a behaviour's running-coroutine list (a sentinel in the behaviour).
struct CoroutineListLink
{
    CoroutineListLink* next = nullptr;
    CoroutineListLink* prev = nullptr;
};

class MonoBehaviour : public Behaviour
{
public:
    explicit MonoBehaviour(MemLabelId label, ObjectCreationMode mode);
    ~MonoBehaviour() override;

    // --- object, component and behaviour operations
    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void ResetDependentDefaults() override;
    bool IsScriptBehaviour() const override { return true; }
    const char* GetName() const override;
    void SetName(const char* name) override;
    bool HasScriptDefinedFields() const override { return true; }
    uint32_t GetImplementedMessageMask() const override;
    void BeforeDestroyComponent() override;
    void Deactivate(int mode) override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // --- script binding
    void SetScript(int32_t scriptInstanceID);
    void SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existing = nullptr);
    // A behaviour made as a copy of `source` takes its script.
    void CopyScriptFrom(MonoBehaviour& source);
    void RebuildAndReattach(ScriptingClassPtr klass, ScriptingObjectPtr existing);
    void RebuildScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    void ResetAndActivate(bool activate);
    // Scriptable objects: OnDisable before an unload; whether still alive.
    bool WillUnloadScriptableObject();
    void ReportMissingScript();
    // Made from a file: the stored script reference, and the script's class
    // when `script` (in memory, read) has one. Nothing is loaded.
    void BindScriptFromFile(int32_t scriptInstanceID, MonoScript* script);

    // --- queries
    int32_t GetScriptInstanceID() const { return m_Script; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetScriptClass() const;
    int32_t GetScriptType() const;
    core::string GetScriptClassName() const;
    core::string GetScriptFullClassName() const;
    ScriptingObjectPtr GetInstance() const { return GetCachedScriptingObject(); }
    // The method of a slot (null without script, method table or method).
    ScriptingMethodPtr GetMethod(int32_t slot) const;
    bool GetDidAwake() const { return m_DidAwake != 0; }
    bool GetDidStart() const { return m_DidStart != 0; }
    bool IsBeingDestroyed() const { return m_IsDestroying != 0; }
    bool GetUseGUILayout() const { return m_UseGUILayout != 0; }
    void SetUseGUILayout(bool value) { m_UseGUILayout = value ? 1 : 0; }
    uint32_t GetGUITargetMask() const { return m_GUITargetMask; }
    // The scripting object still has its native object.
    bool IsInstanceAlive() const;
    bool IsInRenderObjectList() const { return m_RenderObjectNode.IsInList(); }

    // --- calls
    // Parameterless call, exceptions logged; true when none was raised.
    bool InvokeMethod(ScriptingMethodPtr method);
    void CallAwake();
    void CallStartIfNeeded();
    void CallUpdateMethod(int32_t slot);
    // Called by the render manager for each listed behaviour.
    void CallRenderObject();
    // One GUI event from the immediate-mode GUI module: Start first when it
    // has not run; false without script instance, OnGUI or module.
    bool DoGUI(int32_t a, int32_t b, int32_t c);
    // Made on first use, freed with the behaviour.
    ObjectGUIState& GetOrCreateGUIState();
    ObjectGUIState* GetGUIState() const { return m_GUIState; }
    // The camera of the game object runs OnRenderImage through the filter
    // entry this adds (nothing without OnRenderImage or camera).
    void AddImageFilter();
    void RemoveImageFilter();
    static void RenderImageFilterCallback(Object* behaviour, Object* source, Object* destination);
    // The DSP of the script audio filter: made by the audio module on first
    // demand while the script has OnAudioFilterRead and the game object is
    // active; null without module or filter.
    audiokit::DSP* GetOrCreateAudioFilterDSP();
    audiokit::DSP* GetAudioFilterDSP() const;
    void SetAudioFilterBypass(bool bypass);
    AudioCustomFilter* GetAudioCustomFilter() const { return m_AudioFilter; }
    static int32_t DelayedStartCall(Object* object, void* userData);

    // By name: instance methods, bases searched (null without script).
    ScriptingMethodPtr FindMethod(const char* name) const;
    // A parameterless method (static or instance); false when none.
    bool CallMethodByName(const char* name);
    // The caller logs exceptions (the slot is filled).
    ScriptingObjectPtr InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                ScriptingExceptionPtr* exception);
    // A method returning an enumerator runs as a coroutine.
    NativeCoroutine* InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument);
    static void HandleNotifyMessage(Brume::Component* receiver, int messageIndex, MessageData& data);
    static bool CanHandleNotifyMessage(Brume::Component* receiver, int messageIndex, MessageData& data);

    // --- coroutines
    // (started, record or null while not pending)
    bool CreateCoroutine(ScriptingObjectPtr enumerator, ScriptingMethodPtr method, NativeCoroutine** pending);
    NativeCoroutine* CreateCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineByName(const char* name, ScriptingObjectPtr argument);
    ScriptingObjectPtr StartCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    NativeCoroutine* StartCoroutineFromReturnValue(ScriptingMethodPtr method, ScriptingObjectPtr returned);
    void StopCoroutineByName(const char* name);
    void StopCoroutineFromEnumerator(ScriptingObjectPtr enumerator);
    void StopCoroutineByHandle(NativeCoroutine* coroutine);
    void StopAllCoroutines();
    CoroutineListLink& GetCoroutineList() { return m_Coroutines; }
    size_t GetCoroutineCount() const;

    // The component part, "m_Script", "m_Name", then the script instance's
    // serialized fields through its class's command lists.
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

    static void InitializeClass();
    static void CleanupClass();

private:
    bool CanAssignScript(int32_t scriptInstanceID) const;
    void ReadScriptReference(int32_t scriptInstanceID);
    void ReleaseScriptInstance();
    void AcquireScriptCache(ScriptingClassPtr klass, MonoScript* script);
    void AddToBehaviourManagers();
    void RemoveFromAllLists();
    bool HasMethod(int32_t slot) const { return GetMethod(slot) != nullptr; }
    bool IsGameObjectActive() const;
    void ReleaseGUIState();
    void ReleaseAudioFilter();

    int32_t m_Script = 0;
    core::string m_Name;
    MonoScriptCache* m_ScriptCache = nullptr;
    const ScriptingMethodPtr* m_Methods = nullptr;
    CoroutineListLink m_Coroutines;
    BehaviourListNode m_UpdateNode;
    BehaviourListNode m_FixedUpdateNode;
    BehaviourListNode m_LateUpdateNode;
    BehaviourListNode m_GUINode;
    BehaviourListNode m_RenderObjectNode;
    ObjectGUIState* m_GUIState = nullptr;
    uint32_t m_GUITargetMask = 1;
    uint8_t m_DidAwake = 0;
    uint8_t m_DidStart = 0;
    uint8_t m_UseGUILayout = 1;
    uint8_t m_IsDestroying = 0;
    AudioCustomFilter* m_AudioFilter = nullptr;
};

bool IsObjectMonoBehaviour(const Object* object);

// The animation binding of script components: their enabled flag, animated
// as "m_Enabled" (a value whose magnitude passes 0.001 enables).
class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    // The binding kind the animation module files it under.
    static constexpr int32_t kBindingKind = 24;

    float ReadFloatValue(const BoundCurve& bound) const override;
    void WriteFloatValue(const BoundCurve& bound, float value) const override;
    void WriteReferenceValue(const BoundCurve&, int32_t) const override {}
    int32_t ReadReferenceValue(const BoundCurve&) const override { return 0; }
    bool ResolveAttribute(const char* attribute, bool isObjectReference, GenericBinding& binding) const override;
    const TypeRecord* GetBoundValueType(void* target, const GenericBinding& binding, BoundCurve& bound) const override;
};

// The cached method lookup of SendMessage: instance methods, bases searched.
ScriptingMethodPtr ScriptingFindMethodCached(ScriptingClassPtr klass, const char* name);
// Drops every cached lookup (shutdown).
void ClearScriptMethodLookupCache();
// Searches the cache did not answer (tests).
uint32_t ScriptMethodLookupSearchCount();

// Delayed and repeating invokes of a method by name (a null name names no
// method).
void InvokeDelayed(MonoBehaviour& behaviour, const char* name, float delay, float repeatRate);
void CancelInvoke(MonoBehaviour& behaviour, const char* name);
void CancelInvoke(MonoBehaviour& behaviour);
bool IsInvoking(MonoBehaviour& behaviour, const char* name);
bool IsInvoking(MonoBehaviour& behaviour);
