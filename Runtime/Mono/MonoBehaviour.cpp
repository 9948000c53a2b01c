#include "Runtime/Mono/MonoBehaviour.h"

#include "Runtime/Interfaces/IIMGUI.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <type_traits>
#include <string>
#include <unordered_map>
#include <vector>

#include <xxhash.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/IPhysics2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ScalarMath.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/PersistentManager.h"
#include "platform/scripting-runtime/ScriptClass.h"
#include "serialize/ScriptFieldCommands.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(MonoBehaviour, &Behaviour::s_TypeRecord, "MonoBehaviour", "", kMonoBehaviourClassId, false,
                             MonoBehaviour::InitializeClass, nullptr, MonoBehaviour::CleanupClass)

namespace
{
// A script can destroy its own component during any call: afterwards only
// the scripting object (kept until the next safe point) tells whether the
// native side still exists.
bool Alive(ScriptingObjectPtr instance)
{
    return ScriptingObjectGetCachedPtr(instance) != nullptr;
}

bool IsValidType(int32_t type)
{
    return MonoScriptCache::IsValidScriptType(type);
}

bool IsScriptableType(int32_t type)
{
    return type == kScriptTypeScriptableObject || type == kScriptTypeEditorScriptableObject;
}

int32_t InvokeDelayedCallback(Object* object, void* userData);
} // namespace

MonoBehaviour::MonoBehaviour(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Name(kMemString), m_UpdateNode(this), m_FixedUpdateNode(this), m_LateUpdateNode(this),
      m_GUINode(this), m_RenderObjectNode(this)
{
    m_Coroutines.next = m_Coroutines.prev = &m_Coroutines;
}

MonoBehaviour::~MonoBehaviour()
{
    ReleaseGUIState();
    ReleaseAudioFilter();
    // Objects destroyed without the registry never ran PrepareForDestroy.
    RemoveFromAllLists();
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

// --- serialization -----------------------------------------------------------------------

template<class TransferFunction>
void MonoBehaviour::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    PPtr<MonoScript> script(m_Script);
    transfer.Transfer(script, "m_Script");
    transfer.Transfer(m_Name, "m_Name");
    if constexpr (TransferFunction::IsReading())
        ReadScriptReference(script.GetInstanceID());
    else if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        if (transfer.IsWriteBack())
            SetScript(script.GetInstanceID());
    }
    // The script's own fields, once the scripting object of the right class
    // exists (reading made it above).
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
        transfer.SetCurrentScriptClassName(ScriptingClassGetName(GetScriptClass()));
    TransferScriptObject(transfer, instance, GetScriptClass(), m_ScriptCache);
}

IMPLEMENT_OBJECT_SERIALIZE(MonoBehaviour)

// --- class registration -------------------------------------------------------------------

namespace
{
MonoBehaviourPropertyBinding* g_PropertyBinding = nullptr;
}

void MonoBehaviour::InitializeClass()
{
    MessageHandlerRegistry::RegisterFallback(&s_TypeRecord, HandleNotifyMessage,
                                             [](Brume::Component* receiver, int index, MessageData& data) {
                                                 return CanHandleNotifyMessage(receiver, index, data);
                                             });
    SerializedFieldRenames::Add("MonoBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier");
    SerializedFieldRenames::Add("GUISkin", "customStyles", "m_CustomStyles");
    if (IAnimation* animation = ModuleInterfaces::GetAnimation(); animation != nullptr && g_PropertyBinding == nullptr)
    {
        g_PropertyBinding = BRUME_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
        animation->RegisterIAnimationBinding(&s_TypeRecord, MonoBehaviourPropertyBinding::kBindingKind, g_PropertyBinding);
    }
}

void MonoBehaviour::CleanupClass()
{
    if (g_PropertyBinding != nullptr)
        BRUME_DELETE(g_PropertyBinding, kMemAnimation);
    g_PropertyBinding = nullptr;
    ClearScriptMethodLookupCache();
}

float MonoBehaviourPropertyBinding::ReadFloatValue(const BoundCurve& bound) const
{
    return static_cast<const MonoBehaviour*>(bound.targetObject)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::WriteFloatValue(const BoundCurve& bound, float value) const
{
    static_cast<MonoBehaviour*>(bound.targetObject)->SetEnabled(value > 0.001f || value < -0.001f);
}

bool MonoBehaviourPropertyBinding::ResolveAttribute(const char* attribute, bool isObjectReference, GenericBinding&) const
{
    return !isObjectReference && attribute != nullptr && std::strcmp(attribute, "m_Enabled") == 0;
}

const TypeRecord* MonoBehaviourPropertyBinding::GetBoundValueType(void*, const GenericBinding&, BoundCurve&) const
{
    return &NonObjectTypes::Bool;
}

// --- names ---------------------------------------------------------------------------------

const char* MonoBehaviour::GetName() const
{
    if (GameObject* go = GetGameObjectPtr())
        return go->GetName();
    return m_Name.c_str();
}

void MonoBehaviour::SetName(const char* name)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SetName(name);
    else
        m_Name = name != nullptr ? name : "";
}

// --- queries -------------------------------------------------------------------------------

ScriptingClassPtr MonoBehaviour::GetScriptClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int32_t MonoBehaviour::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeNotInitialized;
}

namespace
{
// The script asset of a behaviour when it is in memory (never loaded here).
template<class Answer>
core::string WithLoadedScript(int32_t scriptID, Answer answer)
{
    ObjectRegistry* registry = ObjectRegistry::Get();
    if (scriptID == 0 || registry == nullptr)
        return core::string();
    Mutex::AutoLock lock(registry->GetLock());
    Object* found = registry->Find(scriptID);
    if (found == nullptr || !found->Is<MonoScript>())
        return core::string();
    return answer(*static_cast<MonoScript*>(found));
}
} // namespace

core::string MonoBehaviour::GetScriptClassName() const
{
    core::string name = WithLoadedScript(m_Script, [](MonoScript& script) { return script.GetScriptClassName(); });
    if (!name.empty())
        return name;
    if (ScriptingClassPtr klass = GetScriptClass())
        return core::string(ScriptingClassGetName(klass));
    return core::string();
}

core::string MonoBehaviour::GetScriptFullClassName() const
{
    core::string name = WithLoadedScript(m_Script, [](MonoScript& script) { return script.GetFullClassName(); });
    if (!name.empty())
        return name;
    if (ScriptingClassPtr klass = GetScriptClass())
    {
        const char* nameSpace = ScriptingClassGetNamespace(klass);
        if (nameSpace == nullptr || nameSpace[0] == '\0')
            return core::string(ScriptingClassGetName(klass));
        return core::string(nameSpace) + "." + ScriptingClassGetName(klass);
    }
    return core::string();
}

ScriptingMethodPtr MonoBehaviour::GetMethod(int32_t slot) const
{
    if (m_Methods == nullptr || m_ScriptCache == nullptr || slot < 0 || size_t(slot) >= m_ScriptCache->GetMethodCount())
        return nullptr;
    return m_Methods[slot];
}

bool MonoBehaviour::IsInstanceAlive() const
{
    return Alive(GetInstance());
}

bool MonoBehaviour::IsGameObjectActive() const
{
    GameObject* go = GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

bool IsObjectMonoBehaviour(const Object* object)
{
    return object != nullptr && object->GetInstanceID() != 0 && object->Is<MonoBehaviour>();
}

// --- script binding ----------------------------------------------------------------------

bool MonoBehaviour::CanAssignScript(int32_t scriptInstanceID) const
{
    Object* resolved = PPtr<Object>::Resolve(scriptInstanceID);
    if (resolved == nullptr)
        return true;
    const int32_t type = resolved->Is<MonoScript>() ? static_cast<MonoScript*>(resolved)->GetScriptType()
                                                    : int32_t(kScriptTypeNotInitialized);
    if (GetGameObjectPtr() == nullptr)
    {
        if (m_Script == 0)
            return true;
        if (IsScriptableType(GetScriptType()))
            return type != kScriptTypeMonoBehaviour;
    }
    return !IsScriptableType(type);
}

void MonoBehaviour::SetScript(int32_t scriptInstanceID)
{
    if (scriptInstanceID == m_Script)
    {
        ReportMissingScript();
        return;
    }
    m_Script = CanAssignScript(scriptInstanceID) ? scriptInstanceID : 0;
    MonoScript* script = PPtr<MonoScript>(m_Script).Get();
    RebuildAndReattach(script != nullptr ? script->GetClass() : nullptr, nullptr);
}

namespace
{
// The script asset of an id when it is in memory and read: registered, or
// read in the load still running. Nothing is loaded.
MonoScript* FindScriptInMemory(int32_t scriptInstanceID)
{
    if (scriptInstanceID == 0)
        return nullptr;
    Object* found = nullptr;
    if (ObjectRegistry* registry = ObjectRegistry::Get())
    {
        Mutex::AutoLock lock(registry->GetLock());
        found = registry->Find(scriptInstanceID);
    }
    if (found == nullptr)
        if (PersistentManager* files = GetPersistentManager())
            found = files->FindCompletedQueuedObject(scriptInstanceID);
    return found != nullptr && found->Is<MonoScript>() ? static_cast<MonoScript*>(found) : nullptr;
}
} // namespace

void MonoBehaviour::BindScriptFromFile(int32_t scriptInstanceID, MonoScript* script)
{
    m_Script = scriptInstanceID;
    if (script == nullptr)
        return;
    // A script read on the loading thread may not have resolved its class yet.
    ScriptingAttachCurrentThreadIfNeeded(ScriptingGetRootDomain());
    if (script->GetScriptCache() == nullptr)
        script->RebuildCache();
    if (script->GetClass() == nullptr || (GetInstance() != nullptr && GetScriptClass() == script->GetClass()))
        return;
    const bool member = IsAddedToManager();
    if (member)
        RemoveFromManager();
    RebuildScriptInstance(script->GetClass(), nullptr, script);
    if (member)
        AddToManager();
}

void MonoBehaviour::ReadScriptReference(int32_t scriptInstanceID)
{
    // Nothing may be loaded while reading: a script asset already in memory
    // binds now (before the script's fields are read), one still to be read
    // binds at AfterLoad, where a script that never resolves is reported.
    if (scriptInstanceID != m_Script && GetInstance() != nullptr)
        ReleaseScriptInstance();
    BindScriptFromFile(scriptInstanceID, FindScriptInMemory(scriptInstanceID));
}

void MonoBehaviour::SetScriptClass(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    if (klass == nullptr)
    {
        ReportMissingScript();
        return;
    }
    MonoScript* script = FindMonoScriptForScriptableObject(klass);
    if (script == nullptr)
    {
        RebuildAndReattach(klass, existing);
        return;
    }
    const int32_t id = script->GetInstanceID();
    if (id == m_Script)
    {
        ReportMissingScript();
        return;
    }
    // The scripting object being adopted goes with the script.
    m_Script = CanAssignScript(id) ? id : 0;
    RebuildAndReattach(m_Script != 0 ? script->GetClass() : nullptr, existing);
}

void MonoBehaviour::CopyScriptFrom(MonoBehaviour& source)
{
    if (PPtr<MonoScript>(source.m_Script).Get() != nullptr)
        SetScript(source.m_Script);
    else
        SetScriptClass(source.GetScriptClass());
}

void MonoBehaviour::RebuildAndReattach(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    const bool member = IsAddedToManager();
    if (member)
        RemoveFromManager();
    RebuildScriptInstance(klass, existing, PPtr<MonoScript>(m_Script).Get());
    if (member)
        AddToManager();
}

void MonoBehaviour::ReleaseScriptInstance()
{
    if (GetScriptingHandle().HasHandle())
        SetManagedWrapper(nullptr);
    m_Methods = nullptr;
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoBehaviour::AcquireScriptCache(ScriptingClassPtr klass, MonoScript* script)
{
    MonoScriptCache* cache = script != nullptr
                                 ? MonoScriptCache::Acquire(script->GetClass(), this, script->GetExecutionOrder())
                                 : MonoScriptCache::Acquire(klass, this, 0);
    m_ScriptCache = cache;
}

void MonoBehaviour::RebuildScriptInstance(ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script)
{
    ReleaseScriptInstance();
    AcquireScriptCache(klass, script);
    const int32_t type = m_ScriptCache->GetScriptType();
    if (IsWorldPlaying() && !IsValidType(type))
        LOG_WARNING_OBJ(GetInstanceID(), "%s",
                        MonoScriptCache::ScriptTypeMessage(type, GetScriptFullClassName().c_str()).c_str());
    if (!IsValidType(type))
        return;
    m_Methods = m_ScriptCache->GetMethods();
    if (existing != nullptr)
    {
        ScriptingConnectWrapper(existing, this);
        return;
    }
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr made = ScriptingNewWrapperAndConstruct(m_ScriptCache->GetClass(), this, &exception);
    if (made != nullptr && exception != nullptr)
        ScriptingLogException(exception, GetInstanceID(), nullptr, true);
    else if (made == nullptr && IsWorldPlaying())
        LOG_WARNING_OBJ(GetInstanceID(), "The script behaviour '%s' could not be instantiated!",
                        GetScriptFullClassName().c_str());
}

void MonoBehaviour::ResetAndActivate(bool activate)
{
    ResetToDefaults();
    ResetDependentDefaults();
    if (activate)
        AfterLoad(kAfterLoadCreated);
}

bool MonoBehaviour::WillUnloadScriptableObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return true;
    if (!IsScriptableType(GetScriptType()))
        return true;
    if (ScriptingMethodPtr onDisable = GetMethod(kSlotOnDisable))
        InvokeMethod(onDisable);
    if (!Alive(instance))
        return false;
    if (ScriptingMethodPtr internal = GetMethod(kSlotOnDisableInternal))
        InvokeMethod(internal);
    return Alive(instance);
}

void MonoBehaviour::ReportMissingScript()
{
    if (!IsWorldPlaying())
        return;
    if (m_ScriptCache != nullptr && m_ScriptCache->GetClass() != nullptr)
        return;
    GameObject* go = GetGameObjectPtr();
    const char* name = go != nullptr && go->GetName()[0] != '\0' ? go->GetName() : "<null>";
    LOG_WARNING_OBJ(GetInstanceID(), "The referenced script on this Behaviour (Game Object '%s') is missing!", name);
}

// --- lifecycle ---------------------------------------------------------------------------

bool MonoBehaviour::InvokeMethod(ScriptingMethodPtr method)
{
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(GetInstance(), method);
    invocation.objectInstanceID = GetInstanceID();
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeChecked(&exception);
    return exception == nullptr;
}

void MonoBehaviour::CallAwake()
{
    ScriptingObjectPtr instance = GetInstance();
    m_DidAwake = 1;
    if (ScriptingMethodPtr internal = GetMethod(kSlotInternalAwake))
    {
        InvokeMethod(internal);
        if (!Alive(instance))
            return;
    }
    if (ScriptingMethodPtr awake = GetMethod(kSlotAwake))
    {
        const bool succeeded = InvokeMethod(awake);
        if (!succeeded && Alive(instance))
            SetEnabled(false);
    }
}

void MonoBehaviour::AfterLoad(AfterLoadMode mode)
{
    // Read before its script asset was: bind now that the asset knows its class.
    if (GetInstance() == nullptr && m_Script != 0 && (m_ScriptCache == nullptr || m_ScriptCache->GetClass() == nullptr))
        if (MonoScript* script = PPtr<MonoScript>(m_Script).Get(); script != nullptr && script->GetClass() != nullptr)
            RebuildScriptInstance(script->GetClass(), nullptr, script);
    if (GameObject* go = GetGameObjectPtr())
        go->UpdateMessageMask();
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
    {
        // Loaded and still without its class: its script is missing.
        if ((mode & kAfterLoadFromFile) != 0)
            ReportMissingScript();
        Behaviour::AfterLoad(mode);
        return;
    }
    if ((static_cast<int32_t>(mode) & 16) != 0 && IsGameObjectActive())
        if (ScriptingMethodPtr applied = GetMethod(kSlotOnDidApplyAnimationProperties))
        {
            InvokeMethod(applied);
            if (!Alive(instance))
                return;
        }
    if (GetEnabled() && IsGameObjectActive())
    {
        Behaviour::AfterLoad(mode);
        return;
    }
    const bool scriptable = IsScriptableType(GetScriptType());
    if (!m_DidAwake && (scriptable || IsGameObjectActive()))
    {
        CallAwake();
        if (!Alive(instance))
            return;
        if (scriptable)
            if (ScriptingMethodPtr onEnable = GetMethod(kSlotOnEnable))
            {
                InvokeMethod(onEnable);
                if (!Alive(instance))
                    return;
            }
    }
    Behaviour::AfterLoad(mode);
}

void MonoBehaviour::ResetDependentDefaults()
{
    if (!IsWorldPlaying() && GetInstance() != nullptr)
        CallMethodByName("Reset");
}

int32_t MonoBehaviour::DelayedStartCall(Object* object, void*)
{
    static_cast<MonoBehaviour*>(object)->CallStartIfNeeded();
    return 1;
}

void MonoBehaviour::AddToManager()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    if (HasMethod(kSlotCoroutineStart) || HasMethod(kSlotCoroutineMain))
        GetDelayedCallManager().CallDelayed(DelayedStartCall, GetInstanceID(), nullptr, nullptr,
                                            kDelayedFixedFrameRate | kDelayedDynamicFrameRate | kDelayedStartupFrame,
                                            -10.0f, 0.0f);
    AddToBehaviourManagers();
    if (!m_DidAwake)
    {
        CallAwake();
        if (!Alive(instance) || !GetEnabled())
            return;
    }
    if (ScriptingMethodPtr onEnable = GetMethod(kSlotOnEnable); onEnable != nullptr && IsGameObjectActive())
    {
        InvokeMethod(onEnable);
        if (!Alive(instance) || !GetEnabled())
            return;
    }
    AddImageFilter();
    SetAudioFilterBypass(false);
}

void MonoBehaviour::AddToBehaviourManagers()
{
    const int32_t order = m_ScriptCache != nullptr ? m_ScriptCache->GetExecutionOrder() : 0;
    // A script rebuilt during shutdown, after the managers went, joins no
    // update queue (as RemoveFromAllLists only clears links then).
    if (BehaviourManagersExist())
    {
        if (HasMethod(kSlotUpdate))
            GetBehaviourManager().MoveToQueue(m_UpdateNode, order);
        if (HasMethod(kSlotFixedUpdate))
            GetFixedBehaviourManager().MoveToQueue(m_FixedUpdateNode, order);
        if (HasMethod(kSlotLateUpdate))
            GetLateBehaviourManager().MoveToQueue(m_LateUpdateNode, order);
    }
    if (HasMethod(kSlotRenderObject))
        if (RenderManager* renderManager = GetRenderManagerPtr())
            renderManager->AddOnRenderObject(m_RenderObjectNode);
    if (HasMethod(kSlotOnGUI) && !m_GUINode.IsInList())
    {
        if (IIMGUI* gui = ModuleInterfaces::GetIMGUI())
        {
            m_GUITargetMask = gui->GetGUITargetMask(GetScriptClass());
            gui->AddGUIBehaviour(m_GUINode);
        }
        else
        {
            ConsolePrintf("OnGUI function detected on MonoBehaviour, but not called, because IMGUI module is stripped.\n");
        }
    }
}

void MonoBehaviour::RemoveFromAllLists()
{
    // After shutdown destroyed the managers their lists are gone: only the
    // links are cleared.
    if (BehaviourManagersExist())
    {
        auto unlink = [](BaseBehaviourManager& manager, BehaviourListNode& node) {
            if (node.IsInList())
                manager.RemoveFromQueue(node);
        };
        unlink(GetBehaviourManager(), m_UpdateNode);
        unlink(GetFixedBehaviourManager(), m_FixedUpdateNode);
        unlink(GetLateBehaviourManager(), m_LateUpdateNode);
    }
    for (BehaviourListNode* node : {&m_UpdateNode, &m_FixedUpdateNode, &m_LateUpdateNode})
        node->prev = node->next = nullptr;
    for (BehaviourListNode* node : {&m_GUINode, &m_RenderObjectNode})
        if (node->IsInList())
        {
            node->prev->next = node->next;
            node->next->prev = node->prev;
            node->prev = node->next = nullptr;
        }
}

void MonoBehaviour::RemoveFromManager()
{
    RemoveFromAllLists();
    ScriptingObjectPtr instance = GetInstance();
    if (instance != nullptr && HasMethod(kSlotOnRenderImage))
        RemoveImageFilter();
    if (instance == nullptr)
        return;
    if (m_DidAwake)
    {
        if (ScriptingMethodPtr onDisable = GetMethod(kSlotOnDisable))
        {
            InvokeMethod(onDisable);
            if (!Alive(instance))
                return;
        }
        if (ScriptingMethodPtr internal = GetMethod(kSlotOnDisableInternal))
        {
            InvokeMethod(internal);
            if (!Alive(instance))
                return;
        }
    }
    // A behaviour disabled before its first frame does not start now; the
    // next enable files the start again.
    if (HasMethod(kSlotCoroutineStart) || HasMethod(kSlotCoroutineMain))
        GetDelayedCallManager().CancelCallDelayed(GetInstanceID(), DelayedStartCall, nullptr, nullptr);
    SetAudioFilterBypass(true);
}

void MonoBehaviour::BeforeDestroyComponent()
{
    if (m_IsDestroying)
    {
        LOG_ERROR_OBJ(GetInstanceID(), "DestroyImmediate should not be called on the same game object when destroying a "
                                       "MonoBehaviour");
        return;
    }
    m_IsDestroying = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr || !m_DidAwake)
        return;
    if (IsScriptableType(GetScriptType()))
    {
        if (ScriptingMethodPtr onDisable = GetMethod(kSlotOnDisable))
        {
            InvokeMethod(onDisable);
            if (!Alive(instance))
                return;
        }
        if (ScriptingMethodPtr internal = GetMethod(kSlotOnDisableInternal))
        {
            InvokeMethod(internal);
            if (!Alive(instance))
                return;
        }
    }
    if (ScriptingMethodPtr onDestroy = GetMethod(kSlotOnDestroy))
        InvokeMethod(onDestroy);
}

void MonoBehaviour::PrepareForDestroy()
{
    RemoveFromAllLists();
    ReleaseAudioFilter();
    // Records must not outlive their owner (a waiting link would resume a
    // freed behaviour).
    StopAllCoroutines();
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
    m_Methods = nullptr;
    Behaviour::PrepareForDestroy();
}

void MonoBehaviour::Deactivate(int mode)
{
    StopAllCoroutines();
    Behaviour::Deactivate(mode);
}

void MonoBehaviour::CallStartIfNeeded()
{
    if (m_DidStart)
        return;
    m_DidStart = 1;
    ScriptingObjectPtr instance = GetInstance();
    if (ScriptingMethodPtr main = GetMethod(kSlotCoroutineMain))
    {
        InvokeMethodOrCoroutine(main, nullptr);
        if (!Alive(instance))
            return;
    }
    if (ScriptingMethodPtr start = GetMethod(kSlotCoroutineStart))
        InvokeMethodOrCoroutine(start, nullptr);
}

void MonoBehaviour::CallUpdateMethod(int32_t slot)
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    CallStartIfNeeded();
    if (!Alive(instance))
        return;
    ScriptingMethodPtr method = GetMethod(slot);
    if (method == nullptr || !IsGameObjectActive())
        return;
    InvokeMethod(method);
}

void MonoBehaviour::Update()
{
    CallUpdateMethod(kSlotUpdate);
}

void MonoBehaviour::FixedUpdate()
{
    CallUpdateMethod(kSlotFixedUpdate);
}

void MonoBehaviour::LateUpdate()
{
    CallUpdateMethod(kSlotLateUpdate);
}

void MonoBehaviour::CallRenderObject()
{
    ScriptingObjectPtr instance = GetInstance();
    if (instance == nullptr)
        return;
    CallStartIfNeeded();
    if (!Alive(instance))
        return;
    if (ScriptingMethodPtr method = GetMethod(kSlotRenderObject); method != nullptr && IsGameObjectActive())
        InvokeMethod(method);
}

bool MonoBehaviour::DoGUI(int32_t a, int32_t b, int32_t c)
{
    ScriptingObjectPtr instance = GetInstance();
    ScriptingMethodPtr onGUI = GetMethod(kSlotOnGUI);
    if (instance == nullptr || onGUI == nullptr)
        return false;
    CallStartIfNeeded();
    IIMGUI* gui = ModuleInterfaces::GetIMGUI();
    if (!Alive(instance) || gui == nullptr)
        return false;
    // The GUI state's contents are the module's; it fills the record.
    return gui->DoGUI(c, &GetOrCreateGUIState(), a, b, onGUI, GetInstanceID());
}

ObjectGUIState& MonoBehaviour::GetOrCreateGUIState()
{
    if (m_GUIState == nullptr)
        m_GUIState = BRUME_NEW(ObjectGUIState, kMemScriptManager)();
    return *m_GUIState;
}

void MonoBehaviour::ReleaseGUIState()
{
    if (m_GUIState == nullptr)
        return;
    if (m_GUIState->contents != nullptr && m_GUIState->releaseContents != nullptr)
        m_GUIState->releaseContents(m_GUIState->contents);
    BRUME_DELETE(m_GUIState, kMemScriptManager);
    m_GUIState = nullptr;
}

// --- image filters -----------------------------------------------------------------------

void MonoBehaviour::AddImageFilter()
{
    // An invalid script may have no method table at all.
    ScriptingMethodPtr method = GetMethod(kSlotOnRenderImage);
    GameObject* go = GetGameObjectPtr();
    if (method == nullptr || go == nullptr)
        return;
    ImageFilters* filters = GetCameraImageFilters(*go);
    if (filters == nullptr)
        return;
    // Attribute classes the core table could not resolve count as absent.
    auto carries = [method](ScriptingClassPtr attribute) {
        return attribute != nullptr && ScriptingMethodHasAttribute(method, attribute);
    };
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ImageFilterEntry entry;
    entry.behaviour = this;
    entry.callback = &RenderImageFilterCallback;
    entry.transformsToLDR = carries(core.ImageEffectTransformsToLDR);
    entry.passNumber = carries(core.ImageEffectOpaque)       ? kImageFilterPassOpaque
                       : carries(core.ImageEffectAfterScale) ? kImageFilterPassAfterScale
                                                             : kImageFilterPassDefault;
    filters->Add(entry);
}

void MonoBehaviour::RemoveImageFilter()
{
    GameObject* go = GetGameObjectPtr();
    if (ImageFilters* filters = go != nullptr ? GetCameraImageFilters(*go) : nullptr)
        filters->Remove(this, &RenderImageFilterCallback);
}

void MonoBehaviour::RenderImageFilterCallback(Object* behaviour, Object* source, Object* destination)
{
    MonoBehaviour& self = *static_cast<MonoBehaviour*>(behaviour);
    ScriptingObjectPtr instance = self.GetInstance();
    if (instance == nullptr)
        return;
    self.CallStartIfNeeded();
    ScriptingMethodPtr method = self.GetMethod(kSlotOnRenderImage);
    if (!Alive(instance) || method == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(instance, method);
    invocation.AddObject(source != nullptr ? ScriptingWrapperForObject(source) : nullptr);
    invocation.AddObject(destination != nullptr ? ScriptingWrapperForObject(destination) : nullptr);
    invocation.objectInstanceID = self.GetInstanceID();
    invocation.logException = true;
    ScriptingExceptionPtr exception = nullptr;
    invocation.InvokeChecked(&exception);
}

// --- script audio filter -----------------------------------------------------------------

audiokit::DSP* MonoBehaviour::GetOrCreateAudioFilterDSP()
{
    IAudio* audio = ModuleInterfaces::GetAudio();
    if (audio == nullptr)
        return nullptr;
    if (m_AudioFilter == nullptr)
    {
        if (!HasMethod(kSlotOnAudioFilterRead) || !IsGameObjectActive())
            return nullptr;
        m_AudioFilter = audio->CreateCustomFilter(*this);
        if (m_AudioFilter == nullptr)
            return nullptr;
    }
    return audio->GetOrCreateCustomFilterDSP(m_AudioFilter);
}

audiokit::DSP* MonoBehaviour::GetAudioFilterDSP() const
{
    IAudio* audio = ModuleInterfaces::GetAudio();
    return audio != nullptr && m_AudioFilter != nullptr ? audio->GetCustomFilterDSP(m_AudioFilter) : nullptr;
}

void MonoBehaviour::SetAudioFilterBypass(bool bypass)
{
    IAudio* audio = ModuleInterfaces::GetAudio();
    if (audio == nullptr)
        return;
    if (audiokit::DSP* dsp = GetOrCreateAudioFilterDSP())
        audio->SetDSPBypass(dsp, bypass);
}

void MonoBehaviour::ReleaseAudioFilter()
{
    if (m_AudioFilter == nullptr)
        return;
    if (IAudio* audio = ModuleInterfaces::GetAudio())
        audio->DestroyCustomFilter(m_AudioFilter);
    m_AudioFilter = nullptr;
}

// --- calls by name ---------------------------------------------------------------------------

ScriptingMethodPtr MonoBehaviour::FindMethod(const char* name) const
{
    if (GetInstance() == nullptr || name == nullptr)
        return nullptr;
    return ScriptingFindMethodWithFlags(GetScriptClass(), name, kFindInstanceOnly);
}

bool MonoBehaviour::CallMethodByName(const char* name)
{
    if (name == nullptr || GetScriptClass() == nullptr)
        return false;
    ScriptingMethodPtr method = ScriptingFindMethodWithFlags(GetScriptClass(), name, kFindNoParameters);
    if (method == nullptr)
        return false;
    if (ScriptingMethodIsInstance(method))
        InvokeMethod(method);
    else
    {
        ScriptingInvocation invocation;
        invocation.InitWithMethod(method);
        invocation.objectInstanceID = GetInstanceID();
        invocation.Invoke();
    }
    return true;
}

namespace
{
int32_t TypeCodeOfClass(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingTypeGetKind(ScriptingClassGetType(klass)) : 0;
}

// Null for reference parameters, zero bytes for values: a call never reads
// an argument that was not added.
void AddNeutralArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method)
{
    const int32_t k = ScriptingTypeGetKind(ScriptingMethodGetParamType(method, 0));
    if (k == sys::kTypeString || k == sys::kTypeClass || k == sys::kTypeObject || k == sys::kTypeSZArray)
        invocation.AddObject(nullptr);
    else
        invocation.AddInt64(0);
}

// Adds the argument as the parameter's kind takes it; false when it cannot.
bool AddConvertedArgument(ScriptingInvocation& invocation, ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingTypePtr parameter = ScriptingMethodGetParamType(method, 0);
    const int32_t k = ScriptingTypeGetKind(parameter);
    ScriptingClassPtr argumentClass = ScriptingObjectGetClass(argument);
    const int32_t a = TypeCodeOfClass(argumentClass);
    if (k >= sys::kTypeBoolean && k <= sys::kTypeR8)
    {
        if (a == k)
            return invocation.AddPointer(ScriptingUnboxData(argument));
        const void* data = (a == sys::kTypeI4 || a == sys::kTypeR4 || a == sys::kTypeR8) ? ScriptingUnboxData(argument)
                                                                                       : nullptr;
        if (data == nullptr)
            return false;
        const double value = a == sys::kTypeI4   ? double(*static_cast<const int32_t*>(data))
                             : a == sys::kTypeR4 ? double(*static_cast<const float*>(data))
                                                 : *static_cast<const double*>(data);
        if (k == sys::kTypeR8)
            return invocation.AddDouble(value);
        if (k == sys::kTypeR4)
            return invocation.AddFloat(static_cast<float>(value));
        if (k == sys::kTypeI4)
            return invocation.AddInt(SaturatingToInt32(value));
        return false;
    }
    if (k == sys::kTypeString)
        return a == sys::kTypeString && invocation.AddObject(argument);
    if (k == sys::kTypeObject)
        return invocation.AddObject(argument);
    ScriptingClassPtr parameterClass = ScriptingClassFromType(parameter);
    if (k == sys::kTypeValueType)
        return argumentClass == parameterClass && invocation.AddPointer(ScriptingUnboxData(argument));
    if (k == sys::kTypeClass)
        return parameterClass != nullptr && ScriptingClassIsSubclassOf(argumentClass, parameterClass) &&
               invocation.AddObject(argument);
    return false;
}
} // namespace

ScriptingObjectPtr MonoBehaviour::InvokeMethodWithArgument(ScriptingMethodPtr method, ScriptingObjectPtr argument,
                                                           ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(GetInstance(), method);
    invocation.objectInstanceID = GetInstanceID();
    invocation.logException = false;
    const int32_t count = ScriptingMethodGetParamCount(method);
    if (count >= 1 && (argument == nullptr || count >= 2))
    {
        LOG_ERROR_OBJ(GetInstanceID(), "Failed to call function %s of class %s\nCalling function %s with %s but the "
                                       "function requires %d.",
                      ScriptingMethodGetName(method), GetScriptClassName().c_str(), ScriptingMethodGetName(method),
                      argument == nullptr ? "no parameters" : "1 parameter", count);
        return nullptr;
    }
    if (count == 1 && !AddConvertedArgument(invocation, method, argument))
    {
        // Reflection on the scripting side resolves and converts.
        invocation.InitWithMethod(GetCoreScriptingClasses().SetupCoroutine_InvokeMember);
        invocation.objectInstanceID = GetInstanceID();
        invocation.logException = false;
        invocation.AddObject(GetInstance());
        invocation.AddScriptingString(ScriptingStringNew(ScriptingMethodGetName(method)));
        invocation.AddObject(argument);
    }
    if (invocation.method == nullptr)
        return nullptr;
    return invocation.Invoke(exception);
}

NativeCoroutine* MonoBehaviour::InvokeMethodOrCoroutine(ScriptingMethodPtr method, ScriptingObjectPtr argument)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = InvokeMethodWithArgument(method, argument, &exception);
    if (exception != nullptr)
    {
        ScriptingLogException(exception, GetInstanceID(), nullptr, true);
        return nullptr;
    }
    if (result == nullptr || !Alive(GetInstance()))
        return nullptr;
    return StartCoroutineFromReturnValue(method, result);
}

// --- engine messages -----------------------------------------------------------------------

uint32_t MonoBehaviour::GetImplementedMessageMask() const
{
    if (GetInstance() == nullptr || m_Methods == nullptr)
        return 0;
    dynamic_array<MessageIdentifier*>* messages = GetMessageList();
    if (messages == nullptr)
        return 0;
    uint32_t mask = 0;
    const uint32_t wanted = MessageIdentifier::kScriptMessage | MessageIdentifier::kTrackedMessage;
    for (size_t i = 0; i < messages->size(); ++i)
    {
        const MessageIdentifier& message = *(*messages)[i];
        if ((message.options & wanted) == wanted && GetMethod(kNamedSlotCount + int32_t(i)) != nullptr)
            mask |= 1u << (uint32_t(message.messageIndex) % 32);
    }
    return mask;
}

bool MonoBehaviour::CanHandleNotifyMessage(Brume::Component* receiver, int messageIndex, MessageData&)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    return behaviour->GetInstance() != nullptr && behaviour->GetMethod(kNamedSlotCount + messageIndex) != nullptr;
}

void MonoBehaviour::HandleNotifyMessage(Brume::Component* receiver, int messageIndex, MessageData& data)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(receiver);
    ScriptingObjectPtr instance = behaviour->GetInstance();
    ScriptingMethodPtr method = behaviour->GetMethod(kNamedSlotCount + messageIndex);
    if (instance == nullptr || method == nullptr)
        return;
    const MessageIdentifier& message = MessageHandlerRegistry::GetMessage(messageIndex);
    if (!behaviour->GetEnabled() && (message.options & MessageIdentifier::kDontSendToDisabled) != 0)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithObjectAndMethod(instance, method);
    invocation.objectInstanceID = behaviour->GetInstanceID();
    const bool takesArgument = ScriptingMethodGetParamCount(method) == 1;
    if (data.type != nullptr && takesArgument)
    {
        if (data.type == &NonObjectTypes::Int)
            invocation.AddInt(data.data != nullptr ? *static_cast<const int32_t*>(data.data) : 0);
        else if (data.type == &NonObjectTypes::Float)
            invocation.AddFloat(data.data != nullptr ? *static_cast<const float*>(data.data) : 0.0f);
        else if (data.type == &NonObjectTypes::Bool)
            invocation.AddBoolean(data.data != nullptr && *static_cast<const bool*>(data.data));
        else if (data.type == &NonObjectTypes::Collision)
        {
            // The physics modules make the scripting collision (none without them).
            IPhysics* physics = ModuleInterfaces::GetPhysics();
            void* converted = physics != nullptr && data.data != nullptr
                                  ? physics->ConvertCollisionToScripting(*static_cast<CollisionRecord*>(data.data))
                                  : nullptr;
            invocation.AddObject(static_cast<ScriptingObjectPtr>(converted));
        }
        else if (data.type == &NonObjectTypes::Collision2D)
        {
            IPhysics2D* physics = ModuleInterfaces::GetPhysics2D();
            void* converted =
                physics != nullptr && data.data != nullptr ? physics->ConvertCollision2DToScripting(data.data) : nullptr;
            invocation.AddObject(static_cast<ScriptingObjectPtr>(converted));
        }
        else if (data.type == &NonObjectTypes::MonoObject)
        {
            ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(data.data);
            ScriptingClassPtr parameter = ScriptingClassFromType(ScriptingMethodGetParamType(method, 0));
            ScriptingClassPtr given = ScriptingObjectGetClass(object);
            if (object != nullptr && parameter != nullptr && !ScriptingClassIsSubclassOf(given, parameter))
            {
                LOG_ERROR_OBJ(behaviour->GetInstanceID(), "%s couldn't be called because the expected parameter %s doesn't "
                                                          "match %s.",
                              ScriptingMethodGetName(method), ScriptingClassGetName(parameter),
                              ScriptingClassGetName(given));
                return;
            }
            invocation.AddObject(object);
        }
        else
            invocation.AddObject(ScriptingWrapperForObject(static_cast<Object*>(data.data)));
    }
    else if (takesArgument)
        // A method taking what the message does not carry gets a zero value.
        AddNeutralArgument(invocation, method);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = invocation.Invoke(&exception);
    if (result != nullptr && exception == nullptr && Alive(instance))
        behaviour->StartCoroutineFromReturnValue(method, result);
}

// --- the method lookup cache -------------------------------------------------------------

namespace
{
constexpr uint32_t kMethodNameHashSeed = 0x8F37154B;

struct LookupKey
{
    ScriptingClassPtr klass;
    uint32_t nameHash;
    bool operator==(const LookupKey& other) const { return klass == other.klass && nameHash == other.nameHash; }
};

struct LookupKeyHash
{
    size_t operator()(const LookupKey& key) const
    {
        struct
        {
            uint64_t klass;
            uint32_t nameHash;
        } bytes{reinterpret_cast<uint64_t>(key.klass), key.nameHash};
        return XXH32(&bytes, sizeof(uint64_t) + sizeof(uint32_t), kMethodNameHashSeed);
    }
};

// Names of equal 32-bit hash share a key: each keeps its own entry, found by
// comparing the name.
struct LookupEntry
{
    std::string name;
    ScriptingMethodPtr method;
};

std::unordered_map<LookupKey, std::vector<LookupEntry>, LookupKeyHash>& LookupCache()
{
    static auto* cache = new std::unordered_map<LookupKey, std::vector<LookupEntry>, LookupKeyHash>();
    return *cache;
}

uint32_t g_LookupSearches = 0;
} // namespace

ScriptingMethodPtr ScriptingFindMethodCached(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    const LookupKey key{klass, XXH32(name, std::strlen(name), kMethodNameHashSeed)};
    std::vector<LookupEntry>& entries = LookupCache()[key];
    for (const LookupEntry& entry : entries)
        if (entry.name == name)
            return entry.method;
    ++g_LookupSearches;
    ScriptingMethodPtr method = ScriptingFindMethodWithFlags(klass, name, kFindInstanceOnly);
    entries.push_back(LookupEntry{name, method});
    return method;
}

uint32_t ScriptMethodLookupSearchCount()
{
    return g_LookupSearches;
}

void ClearScriptMethodLookupCache()
{
    LookupCache().clear();
}

// --- delayed invokes -----------------------------------------------------------------------

namespace
{
int32_t InvokeDelayedCallback(Object* object, void* userData)
{
    MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(object);
    if (userData != nullptr && behaviour->GetInstance() != nullptr)
        behaviour->CallMethodByName(static_cast<const char*>(userData));
    return 1;
}

void FreeInvokeName(void* userData)
{
    std::free(userData);
}

bool MatchesInvokeName(void* recordUserData, void* name)
{
    return recordUserData != nullptr && name != nullptr &&
           std::strcmp(static_cast<const char*>(recordUserData), static_cast<const char*>(name)) == 0;
}
} // namespace

void InvokeDelayed(MonoBehaviour& behaviour, const char* name, float delay, float repeatRate)
{
    char* copy = name != nullptr ? strdup(name) : nullptr;
    GetDelayedCallManager().CallDelayed(InvokeDelayedCallback, behaviour.GetInstanceID(), copy, FreeInvokeName,
                                        kDelayedFixedFrameRate | kDelayedDynamicFrameRate, delay, repeatRate);
}

void CancelInvoke(MonoBehaviour& behaviour, const char* name)
{
    if (name == nullptr)
        return;
    GetDelayedCallManager().CancelCallDelayed(behaviour.GetInstanceID(), InvokeDelayedCallback, MatchesInvokeName,
                                              const_cast<char*>(name));
}

void CancelInvoke(MonoBehaviour& behaviour)
{
    GetDelayedCallManager().CancelCallDelayed(behaviour.GetInstanceID(), InvokeDelayedCallback, nullptr, nullptr);
}

bool IsInvoking(MonoBehaviour& behaviour, const char* name)
{
    return name != nullptr && GetDelayedCallManager().HasDelayedCall(behaviour.GetInstanceID(), InvokeDelayedCallback,
                                                                     MatchesInvokeName, const_cast<char*>(name));
}

bool IsInvoking(MonoBehaviour& behaviour)
{
    return GetDelayedCallManager().HasDelayedCall(behaviour.GetInstanceID(), InvokeDelayedCallback, nullptr, nullptr);
}
