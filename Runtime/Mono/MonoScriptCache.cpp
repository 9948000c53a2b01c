#include "Runtime/Mono/MonoScriptCache.h"

#include "serialize/ScriptFieldCommands.h"

#include <cstring>
#include <string_view>
#include <unordered_map>

#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
struct SlotRow
{
    const char* name;
    ScriptMethodValidator validator;
};

SlotRow g_Slots[kNamedSlotCount] = {
    {"Update", nullptr},
    {"LateUpdate", nullptr},
    {"FixedUpdate", nullptr},
    {"Awake", nullptr},
    {"__internalAwake", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderObject", nullptr},
    {"OnEnable", nullptr},
    {"OnDisable", nullptr},
    {"OnDisableINTERNAL", nullptr},
    {"Start", nullptr},
    {"Main", nullptr},
    {"OnRenderImage", ValidateOnRenderImage},
    {"OnDrawGizmos", nullptr},
    {"OnGUI", nullptr},
    {"OnValidate", nullptr},
    {"OnDestroy", nullptr},
    {"OnAudioFilterRead", ValidateOnAudioFilterRead},
    {"OnDidApplyAnimationProperties", nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
    {nullptr, nullptr},
};

constexpr const char* kCacheSourceFile = "Runtime/Mono/MonoScriptCache";

void LogScriptError(Object* owner, const core::string& message)
{
    LogEntry entry;
    entry.message = message.c_str();
    entry.file = kCacheSourceFile;
    entry.mode = LogMode::kError;
    entry.instanceID = owner != nullptr ? owner->GetInstanceID() : 0;
    LogSubmitEntry(entry);
}

const char* ClassName(ScriptingClassPtr klass)
{
    return klass != nullptr ? ScriptingClassGetName(klass) : "";
}

ScriptingClassPtr ReturnClass(ScriptingMethodPtr method)
{
    ScriptingTypePtr type = ScriptingMethodGetReturnType(method);
    return type != nullptr ? ScriptingTypeGetClassOrElementClass(type) : nullptr;
}

ScriptingClassPtr ParameterClass(ScriptingMethodPtr method, int32_t index)
{
    ScriptingTypePtr type = ScriptingMethodGetParamType(method, index);
    return type != nullptr ? ScriptingClassFromType(type) : nullptr;
}

// The message's parameter accepts the method's one parameter.
bool MessageParameterAccepts(const MessageIdentifier& message, ScriptingClassPtr parameter)
{
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (parameter == common.systemObject)
        return true;
    if (message.parameterTypeName != nullptr &&
        ScriptingFindClassInAssembly("BrumeEngine.dll", "BrumeEngine", message.parameterTypeName) == parameter &&
        parameter != nullptr)
        return true;
    const TypeRecord* type = message.parameterType;
    if (type == &NonObjectTypes::MonoObject)
        return true;
    if (type->size != 0 || type->factory != nullptr || type->base != nullptr)
    {
        const TypeRecord* native = Scripting::GetNativeTypeForScriptingClass(parameter);
        if (native != nullptr && type->IsDerivedFrom(native))
            return true;
    }
    ScriptingManager* manager = GetMonoManagerPtr();
    return manager != nullptr && manager->ClassToNativeType(parameter) == type;
}

const char* MessageParameterTypeName(const MessageIdentifier& message)
{
    if (message.parameterTypeName != nullptr)
        return message.parameterTypeName;
    return message.parameterType != nullptr ? message.parameterType->className : "";
}
} // namespace

void RegisterScriptMessageSlot(int32_t slot, ScriptMethodValidator validator, const char* name)
{
    if (slot < 0 || slot >= kNamedSlotCount)
        return;
    g_Slots[slot].name = name;
    g_Slots[slot].validator = validator;
}

const char* GetScriptMessageSlotName(int32_t slot)
{
    return slot >= 0 && slot < kNamedSlotCount ? g_Slots[slot].name : nullptr;
}

bool ScriptingMethodReturnsEnumerator(ScriptingMethodPtr method)
{
    ScriptingClassPtr enumerator = GetCommonScriptingClasses().iEnumerator;
    ScriptingClassPtr result = method != nullptr ? ReturnClass(method) : nullptr;
    return result != nullptr && enumerator != nullptr && ScriptingClassIsSubclassOf(result, enumerator);
}

core::string MonoScriptCache::ScriptTypeMessage(int32_t type, const char* className)
{
    if (className == nullptr || className[0] == '\0')
        className = "Unknown";
    switch (type)
    {
    case kScriptTypeClassMissing:
        return FormatString("The referenced script (%s) on this Behaviour is missing!", className);
    case kScriptTypeClassIsGeneric:
        return FormatString("The class named '%s' is generic. Generic MonoBehaviours are not supported!", className);
    case kScriptTypeClassIsInterface:
        return FormatString("The class named '%s' is an interface. The script can't be an interface!", className);
    case kScriptTypeClassIsAbstract:
        return FormatString("The class named '%s' is abstract. The script class can't be abstract!", className);
    case kScriptTypeClassDoesNotExist:
        return FormatString("The class named '%s' does not exist!", className);
    case kScriptTypeClassNotDerived:
        return FormatString("The class named '%s' is not derived from MonoBehaviour or ScriptableObject!", className);
    case kScriptTypeNotInitialized:
        return FormatString("The class named '%s' is not yet initialized!", className);
    default:
        return core::string();
    }
}

bool ValidateMethodParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected,
                              int32_t count, Object* owner)
{
    const core::string prefix = FormatString("Script error (%s): %s.\n", ClassName(klass), ScriptingMethodGetName(method));
    if (ScriptingMethodGetParamCount(method) != count)
    {
        LogScriptError(owner, FormatString("%sThe function must have exactly %i parameters.\n%s", prefix.c_str(), count,
                                           "The function will be ignored."));
        return false;
    }
    ScriptingClassPtr systemObject = GetCommonScriptingClasses().systemObject;
    for (int32_t i = 0; i < count; ++i)
    {
        ScriptingClassPtr parameter = ParameterClass(method, i);
        if (parameter != nullptr && parameter == systemObject)
            continue;
        if (parameter != nullptr && expected[i] != nullptr && ScriptingClassIsSubclassOf(expected[i], parameter))
            continue;
        core::string message = FormatString("Script error(%s): %s.\n", ClassName(klass), ScriptingMethodGetName(method));
        message += "The function parameters have to be of type: ";
        for (int32_t j = 0; j < count; ++j)
        {
            if (j != 0)
                message += " and ";
            message += ClassName(expected[j]);
        }
        message += ".\nThe function will be ignored.";
        LogScriptError(owner, message);
        return false;
    }
    return true;
}

ScriptingMethodPtr ValidateOnRenderImage(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* owner)
{
    ScriptingClassPtr renderTexture = GetCoreScriptingClasses().RenderTexture;
    const ScriptingClassPtr expected[2] = {renderTexture, renderTexture};
    return ValidateMethodParameters(method, klass, expected, 2, owner) ? method : nullptr;
}

ScriptingMethodPtr ValidateOnAudioFilterRead(ScriptingMethodPtr method, ScriptingClassPtr klass, Object* owner)
{
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const ScriptingClassPtr expected[2] = {common.floatSingleArray, common.int32};
    return ValidateMethodParameters(method, klass, expected, 2, owner) ? method : nullptr;
}

MonoScriptCache* MonoScriptCache::Build(ScriptingClassPtr klass, Object* owner, int32_t executionOrder)
{
    MonoScriptCache* cache = new MonoScriptCache();
    cache->m_Class = klass;
    cache->m_Key = ~reinterpret_cast<uint64_t>(klass);
    cache->m_ExecutionOrder = executionOrder;
    cache->m_Methods.set_memory_label(kMemScriptManager);
    if (klass == nullptr)
    {
        cache->m_ScriptType = kScriptTypeClassMissing;
        return cache;
    }
    if (ScriptingClassIsAbstract(klass) || ScriptingClassIsInterface(klass))
    {
        cache->m_ScriptType = kScriptTypeClassIsAbstract;
        return cache;
    }
    if (ScriptingClassIsGenericDefinition(klass) || ScriptingClassIsGenericInstance(klass))
    {
        cache->m_ScriptType = kScriptTypeClassIsGeneric;
        return cache;
    }
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.MonoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, core.MonoBehaviour))
        cache->m_ScriptType = kScriptTypeMonoBehaviour;
    else if (core.ScriptableObject != nullptr && ScriptingClassIsSubclassOf(klass, core.ScriptableObject))
        cache->m_ScriptType = kScriptTypeScriptableObject;
    else
    {
        cache->m_ScriptType = kScriptTypeClassNotDerived;
        return cache;
    }

    dynamic_array<MessageIdentifier*>* messages = GetMessageList();
    const size_t messageCount = messages != nullptr ? messages->size() : 0;
    cache->m_Methods.resize_initialized(kNamedSlotCount + messageCount, nullptr);

    // Own methods first, then each base up to BrumeEngine.Object.
    dynamic_array<ScriptingMethodPtr> collected(kMemTempAlloc);
    for (ScriptingClassPtr each = klass; each != nullptr; each = ScriptingClassGetParent(each))
    {
        ScriptingClassGetMethods(each, collected);
        if (each == core.Object)
            break;
    }
    std::unordered_map<std::string_view, ScriptingMethodPtr> byName;
    for (size_t i = collected.size(); i-- > 0;)
        if (ScriptingMethodIsInstance(collected[i]))
            byName[ScriptingMethodGetName(collected[i])] = collected[i];
    auto find = [&](const char* name) -> ScriptingMethodPtr {
        auto it = byName.find(name);
        return it != byName.end() ? it->second : nullptr;
    };

    const char* className = ScriptingClassGetName(klass);
    for (int32_t slot = 0; slot < kNamedSlotCount; ++slot)
    {
        const SlotRow& row = g_Slots[slot];
        if (row.name == nullptr)
            continue;
        ScriptingMethodPtr method = find(row.name);
        if (method == nullptr)
            continue;
        if (row.validator != nullptr)
            method = row.validator(method, klass, owner);
        else if (ScriptingMethodGetParamCount(method) != 0)
        {
            LogScriptError(owner, FormatString("Script error (%s): %s() can not take parameters.", className, row.name));
            method = nullptr;
        }
        else if (ScriptingMethodReturnsEnumerator(method))
        {
            if (slot == kSlotStart || slot == kSlotMain)
                method = nullptr;
            else if (slot != kSlotCoroutineStart && slot != kSlotCoroutineMain)
            {
                LogScriptError(owner, FormatString("Script error (%s): %s() can not be a coroutine.", className, row.name));
                method = nullptr;
            }
        }
        cache->m_Methods[slot] = method;
    }

    for (size_t i = 0; i < messageCount; ++i)
    {
        const MessageIdentifier& message = *(*messages)[i];
        if ((message.options & MessageIdentifier::kScriptMessage) == 0)
            continue;
        ScriptingMethodPtr method = find(message.name);
        if (method == nullptr)
            continue;
        if (std::strcmp(message.name, "OnLevelWasLoaded") == 0)
            LOG_WARNING_OBJ(owner != nullptr ? owner->GetInstanceID() : 0, "%s was found on %s\n%s", message.name, className,
                            "This message has been deprecated and will be removed in a later version of Brume.\nAdd a "
                            "delegate to SceneManager.sceneLoaded instead to get notifications after scene loading has "
                            "completed");
        const int32_t count = ScriptingMethodGetParamCount(method);
        if (count >= 2)
        {
            LogScriptError(owner, FormatString("Script error: %s\nThe message must have 0 or 1 parameters.\nThe message will "
                                               "be ignored.",
                                               message.name));
            method = nullptr;
        }
        else if (count == 1 && message.parameterType == nullptr)
        {
            LogScriptError(owner, FormatString("Script error: %s\nThe message may not have any parameters.\nThe message "
                                               "will be ignored.",
                                               message.name));
            method = nullptr;
        }
        else if (count == 1 && !MessageParameterAccepts(message, ParameterClass(method, 0)))
        {
            LogScriptError(owner, FormatString("Script error: %s\nThis message parameter has to be of type: %s\nThe message "
                                               "will be ignored.",
                                               message.name, MessageParameterTypeName(message)));
            method = nullptr;
        }
        cache->m_Methods[kNamedSlotCount + i] = method;
    }

    if (cache->m_ExecutionOrder == 0)
        cache->m_ExecutionOrder = ScriptingGetDefaultExecutionOrderFor(klass);
    GetGlobalCallbacks().scriptCacheEntryCreated.Invoke(*cache);
    return cache;
}

MonoScriptCache* MonoScriptCache::GetOrCreate(ScriptingClassPtr klass, Object* owner, int32_t executionOrder)
{
    ScriptingManager* manager = GetMonoManagerPtr();
    if (manager != nullptr)
    {
        Mutex::AutoLock lock(manager->GetScriptCacheLock());
        if (MonoScriptCache* found = manager->FindScriptCache(~reinterpret_cast<uint64_t>(klass)))
        {
            if (executionOrder != 0)
                found->m_ExecutionOrder = executionOrder;
            return found;
        }
    }
    // Built outside the lock: building calls into scripts and the log.
    return Build(klass, owner, executionOrder);
}

MonoScriptCache::~MonoScriptCache()
{
    DestroyScriptFieldCommandCache(m_FieldCommands.load(std::memory_order_acquire));
}

MonoScriptCache* MonoScriptCache::Acquire(ScriptingClassPtr klass, Object* owner, int32_t executionOrder)
{
    ScriptingManager* manager = GetMonoManagerPtr();
    const uint64_t key = ~reinterpret_cast<uint64_t>(klass);
    if (manager != nullptr)
    {
        Mutex::AutoLock lock(manager->GetScriptCacheLock());
        if (MonoScriptCache* found = manager->FindScriptCache(key))
        {
            if (executionOrder != 0)
                found->m_ExecutionOrder = executionOrder;
            found->m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
            return found;
        }
    }
    // Built outside the lock: building calls into scripts and the log.
    MonoScriptCache* built = Build(klass, owner, executionOrder);
    if (manager != nullptr)
    {
        Mutex::AutoLock lock(manager->GetScriptCacheLock());
        // Another thread may have stored one meanwhile: share it.
        if (MonoScriptCache* found = manager->FindScriptCache(key))
        {
            found->m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
            delete built;
            return found;
        }
    }
    built->Retain();
    return built;
}

void MonoScriptCache::Retain()
{
    m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
    if (ScriptingManager* manager = GetMonoManagerPtr())
    {
        Mutex::AutoLock lock(manager->GetScriptCacheLock());
        MonoScriptCache*& slot = manager->InsertScriptCache(m_Key, this);
        if (slot == this && !m_InMap)
        {
            // The map holds a reference of its own.
            m_InMap = true;
            m_ReferenceCount.fetch_add(1, std::memory_order_relaxed);
        }
    }
}

void MonoScriptCache::Release()
{
    ScriptingManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
    {
        if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
            delete this;
        return;
    }
    // The count falls and the map lets go under the map's lock, where
    // Acquire counts a record it finds: no record is found and freed at once.
    bool free = false;
    {
        Mutex::AutoLock lock(manager->GetScriptCacheLock());
        const int32_t left = m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 1 && m_InMap && manager->FindScriptCache(m_Key) == this)
        {
            // Only the map holds it.
            manager->EraseScriptCache(m_Key);
            m_InMap = false;
            free = m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0;
        }
        else
            free = left == 0;
    }
    if (free)
        delete this;
}

void MonoScriptCache::DropMapReference()
{
    m_InMap = false;
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) - 1 == 0)
        delete this;
}
