#include "Runtime/Mono/MonoManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/ScriptFieldHandlerTables.h"
#include "serialize/TransferKinds.h"

template<>
struct SerializeTraits<ScriptReferenceSet>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return true; }
    static constexpr uint32_t MinimumStreamSize() { return 4; }

    template<class TransferFunction>
    static void Transfer(ScriptReferenceSet& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.items, 0);
        transfer.Align();
    }
};

BRUME_IMPLEMENT_OBJECT_CLASS(MonoManager, &GlobalGameManager::s_TypeRecord, "MonoManager", "", 116, false, nullptr,
                             nullptr, nullptr)

// --- ScriptingManager ---------------------------------------------------------------------

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_AssemblyNames(kMemScriptManager), m_AssemblyTypes(kMemScriptManager)
{
    m_Scripts.items.set_memory_label(kMemScriptManager);
}

ScriptingManager::~ScriptingManager()
{
    // The map's references go; holders still alive keep their records.
    std::map<uint64_t, MonoScriptCache*> caches;
    {
        Mutex::AutoLock lock(m_ScriptCacheLock);
        caches.swap(m_ScriptCaches);
    }
    for (auto& entry : caches)
        if (entry.second != nullptr)
            entry.second->DropMapReference();
}

void ScriptingManager::InsertScript(int32_t instanceID)
{
    auto& items = m_Scripts.items;
    auto it = std::lower_bound(items.begin(), items.end(), instanceID,
                               [](const PPtr<Object>& a, int32_t id) { return a.GetInstanceID() < id; });
    if (it != items.end() && it->GetInstanceID() == instanceID)
        return;
    items.insert(it, PPtr<Object>(instanceID));
}

const TypeRecord* ScriptingManager::ClassToNativeType(ScriptingClassPtr klass) const
{
    auto it = std::lower_bound(m_ClassToNativeType.begin(), m_ClassToNativeType.end(), klass,
                               [](const auto& pair, ScriptingClassPtr k) { return pair.first < k; });
    return it != m_ClassToNativeType.end() && it->first == klass ? it->second : nullptr;
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint64_t key) const
{
    auto it = m_ScriptCaches.find(key);
    return it != m_ScriptCaches.end() ? it->second : nullptr;
}

MonoScriptCache*& ScriptingManager::InsertScriptCache(uint64_t key, MonoScriptCache* record)
{
    MonoScriptCache*& slot = m_ScriptCaches[key];
    if (slot == nullptr)
        slot = record;
    return slot;
}

namespace
{
const char* const kModuleNamespaces[] = {
    "BrumeEngine",           "BrumeEngine.Audio",     "BrumeEngine.Playables", "BrumeEngine.Playables.Audio",
    "BrumeEngine.Z2I",       "BrumeEngine.AI",        "BrumeEngine.Profiling", "BrumeEngine.XR",
    "BrumeEngine.Rendering", "BrumeEngine.Animations", "BrumeEngine.Tilemaps", "BrumeEngine.Experimental.Z2I",
    "BrumeEngine.Video",
};

ScriptingClassPtr FindModuleClass(const char* className, const char* module, ScriptingClassPtr engineObject)
{
    char assembly[256];
    std::snprintf(assembly, sizeof(assembly), "BrumeEngine.%sModule.dll", module != nullptr ? module : "");
    for (const char* nameSpace : kModuleNamespaces)
        if (ScriptingClassPtr klass = ScriptingFindClassInAssembly(assembly, nameSpace, className))
            return klass;
    (void)engineObject;
    return nullptr;
}
} // namespace

void ScriptingManager::RebuildNativeTypeTables()
{
    const TypeRecord* root = TypeOf<Object>();
    std::vector<const TypeRecord*> types;
    TypeRegistry::Get()->FindAllDerivedClasses(root, types, false);

    m_WrapperClasses.assign(TypeRegistry::GetRuntimeTypes().count, nullptr);
    m_ClassToNativeType.clear();
    ScriptingClassPtr engineObject = ScriptingFindClassInAssembly("BrumeEngine.dll", "BrumeEngine", "Object");
    for (const TypeRecord* type : types)
    {
        ScriptingClassPtr own = FindModuleClass(type->className, type->module, engineObject);
        if (own != nullptr && !ScriptingClassHasParent(own, engineObject))
            own = nullptr; // only classes deriving from BrumeEngine.Object wrap engine objects
        ScriptingClassPtr found = own;
        for (const TypeRecord* base = type->base; found == nullptr && base != nullptr; base = base->base)
        {
            found = FindModuleClass(base->className, base->module, engineObject);
            if (found != nullptr && !ScriptingClassHasParent(found, engineObject))
                found = nullptr;
            if (base == root)
                break;
        }
        if (type->runtimeTypeIndex < m_WrapperClasses.size())
            m_WrapperClasses[type->runtimeTypeIndex] = found;
        if (own != nullptr)
            m_ClassToNativeType.emplace_back(own, type);
    }
    // Message parameter types whose classes the class library or a module has.
    const struct
    {
        ScriptingClassPtr klass;
        const char* typeName;
    } kExtra[] = {
        {FindModuleClass("Collision", "Physics", nullptr), "Collision"},
        {FindModuleClass("Collision2D", "Physics2D", nullptr), "Collision2D"},
        {GetCommonScriptingClasses().boolean, "bool"},
        {GetCommonScriptingClasses().int32, "int"},
        {GetCommonScriptingClasses().floatSingle, "float"},
    };
    for (const auto& extra : kExtra)
        if (extra.klass != nullptr)
            if (const TypeRecord* record = TypeRegistry::Get()->FindByName(extra.typeName))
                m_ClassToNativeType.emplace_back(extra.klass, record);
    // The first pair of each class in registry order wins.
    std::stable_sort(m_ClassToNativeType.begin(), m_ClassToNativeType.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    m_ClassToNativeType.erase(std::unique(m_ClassToNativeType.begin(), m_ClassToNativeType.end(),
                                          [](const auto& a, const auto& b) { return a.first == b.first; }),
                              m_ClassToNativeType.end());
}

// --- MonoManager --------------------------------------------------------------------------

MonoManager::MonoManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode)
{
    GameManagerTable::Set(kScriptingManagerSlot, this);
}

MonoManager::~MonoManager()
{
    SetScriptStackTraceCallback(nullptr);
    CleanupScriptFieldHandlerTables();
    GetCommonScriptingClasses().Clear();
    if (GameManagerTable::GetByIndex(kScriptingManagerSlot) == this)
        GameManagerTable::Set(kScriptingManagerSlot, nullptr);
}

template<class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.Transfer(m_Scripts, "m_Scripts");
    transfer.Transfer(m_AssemblyNames, "m_AssemblyNames");
    transfer.Transfer(m_AssemblyTypes, "m_AssemblyTypes");
    if constexpr (TransferFunction::IsReading())
    {
        // A set: sorted by instance id, without duplicates.
        auto& items = m_Scripts.items;
        std::sort(items.begin(), items.end(),
                  [](const PPtr<Object>& a, const PPtr<Object>& b) { return a.GetInstanceID() < b.GetInstanceID(); });
        items.erase(std::unique(items.begin(), items.end()), items.end());
    }
}
IMPLEMENT_OBJECT_SERIALIZE(MonoManager)

void MonoManager::SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types)
{
    m_AssemblyNames = names;
    m_AssemblyTypes = types;
}

namespace
{
std::string WithoutFolderAndExtension(const std::string& name)
{
    size_t start = name.find_last_of('/');
    start = start == std::string::npos ? 0 : start + 1;
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot < start)
        dot = name.size();
    return name.substr(start, dot - start);
}
} // namespace

void MonoManager::LoadAssemblies()
{
    m_Images.assign(m_AssemblyNames.size(), nullptr);
    m_AssemblyIndex.clear();
    for (size_t i = 0; i < m_AssemblyNames.size(); ++i)
    {
        const std::string name(m_AssemblyNames[i].c_str(), m_AssemblyNames[i].size());
        if (name.empty())
            continue;
        m_Images[i] = sys::RuntimeAssemblyFind(name.c_str());
        if (m_Images[i] == nullptr)
            continue;
        m_AssemblyIndex.emplace(name, static_cast<int32_t>(i));
        m_AssemblyIndex.emplace(WithoutFolderAndExtension(name), static_cast<int32_t>(i));
    }
}

int32_t MonoManager::GetAssemblyIndex(const char* name) const
{
    auto it = m_AssemblyIndex.find(name);
    return it != m_AssemblyIndex.end() ? it->second : -1;
}

ScriptingClassPtr MonoManager::FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name) const
{
    if (std::strcmp(assembly, "mscorlib.dll") == 0)
        return sys::RuntimeClassFromName(sys::RuntimeGetCorlib(), nameSpace, name);
    const int32_t index = GetAssemblyIndex(assembly);
    if (index < 0)
        return nullptr;
    ScriptingClassPtr klass = sys::RuntimeClassFromName(m_Images[index], nameSpace, name);
    if (klass != nullptr || index != 0)
        return klass;
    for (size_t i = 1; i < m_Images.size(); ++i)
        if ((GetAssemblyType(i) & 6) != 0 && m_Images[i] != nullptr)
            if (ScriptingClassPtr found = sys::RuntimeClassFromName(m_Images[i], nameSpace, name))
                return found;
    return nullptr;
}

int32_t MonoManager::GetAssemblyIndexFromImage(ScriptingImagePtr image) const
{
    for (size_t i = 0; i < m_Images.size(); ++i)
        if (image != nullptr && m_Images[i] == image)
            return static_cast<int32_t>(i);
    return -1;
}

core::string MonoManager::GetAssemblyName(int32_t index) const
{
    if (index >= 0 && static_cast<size_t>(index) < m_AssemblyNames.size() && m_Images[index] != nullptr)
        return m_AssemblyNames[index];
    return core::string();
}

void MonoManager::AfterLoad(AfterLoadMode)
{
    LoadAssemblies();
    InitializeSynchronizationContext(nullptr);
    if (ScriptingMethodPtr catcher =
            ScriptingLookupMethod("BrumeEngine.dll", "BrumeEngine", "UnhandledExceptionHandler", "RegisterUECatcher"))
    {
        ScriptingInvocation invocation;
        invocation.InitWithMethod(catcher);
        invocation.Invoke();
    }
    GetCommonScriptingClasses().Build();
    if (ScriptingMethodPtr init = GetCoreScriptingClasses().ClassLibraryInitializer_Init)
    {
        ScriptingInvocation invocation;
        invocation.InitWithMethod(init);
        invocation.Invoke();
    }
    if (ScriptingMethodPtr setFolder = GetCoreScriptingClasses().StackTraceUtility_SetProjectFolder)
    {
        const core::string folder = GetCurrentDirectory() + "/";
        ScriptingInvocation invocation;
        invocation.InitWithMethod(setFolder);
        invocation.AddString(folder.c_str());
        invocation.Invoke();
    }
    RebuildNativeTypeTables();
    SetScriptStackTraceCallback(&ScriptingLogStackTraceHook);
    RegisterScriptFieldHandlerTables();
    GetGlobalCallbacks().scriptingManagerLoaded.Invoke();
}

MonoManager* GetMonoManagerPtr()
{
    return static_cast<MonoManager*>(GameManagerTable::GetByIndex(kScriptingManagerSlot));
}

MonoManager& GetMonoManager()
{
    return *GetMonoManagerPtr();
}

// --- what the bridge asks of the script manager ----------------------------------------

ScriptingClassPtr ScriptingManagerWrapperClassForType(uint32_t runtimeTypeIndex)
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->GetWrapperClass(runtimeTypeIndex) : nullptr;
}

ScriptingImagePtr ScriptingManagerImageOfAssembly(const char* assemblyName)
{
    const MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    const dynamic_array<core::string>& names = manager->GetAssemblyNames();
    for (size_t i = 0; i < names.size(); ++i)
        if (std::strcmp(names[i].c_str(), assemblyName) == 0 && manager->GetImage(i) != nullptr)
            return manager->GetImage(i);
    return nullptr;
}

ScriptingClassPtr ScriptingManagerFindClassInAssembly(const char* assembly, const char* nameSpace, const char* name)
{
    const MonoManager* manager = GetMonoManagerPtr();
    return manager != nullptr ? manager->FindClassInAssembly(assembly, nameSpace, name) : nullptr;
}

// --- runtime start and stop -------------------------------------------------------------

namespace
{
struct DeepProfilingState
{
    bool enabled;
};
DeepProfilingState* g_DeepProfiling = nullptr;
} // namespace

bool ScriptingRuntimeStart(const char* assembliesFolder, const char* configFolder, int argc, const char* const* argv)
{
    RegisterAllInternalCalls();
    sys::RuntimeSetCommandLineArguments(argc, argv);
    sys::RuntimeSetAssembliesDirectory(assembliesFolder);
    sys::RuntimeSetConfigDirectory(configFolder);
    sys::RuntimeSetDebuggerAgentOptions("");
    sys::RuntimeInitialize("Brume Scripting Root Domain");
    sys::RuntimeSetConfigFile("unused_application_configuration");
    if (g_DeepProfiling == nullptr)
        g_DeepProfiling = new DeepProfilingState{HasArgument("deepprofiling")};
    return true;
}

void ScriptingRuntimeStop()
{
    SetScriptStackTraceCallback(nullptr);
    sys::RuntimeShutdown();
    delete g_DeepProfiling;
    g_DeepProfiling = nullptr;
}
