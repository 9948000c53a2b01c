#include "Runtime/Mono/MonoScript.h"

#include <cstring>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "serialize/TransferHash128.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(MonoScript, &TextAsset::s_TypeRecord, "MonoScript", "", 115, false, nullptr, nullptr, nullptr)

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ClassName(kMemString), m_Namespace(kMemString), m_AssemblyName(kMemString)
{
}

MonoScript::~MonoScript()
{
    ReleaseCache();
}

// Every pass carries the assembly name: the read passes need it, so data
// written without it could not be read back.
template<class TransferFunction>
void MonoScript::Transfer(TransferFunction& transfer)
{
    TextAsset::Transfer(transfer);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
    TransferHash(m_PropertiesHash, "m_PropertiesHash", transfer);
    transfer.Transfer(m_ClassName, "m_ClassName");
    transfer.Transfer(m_Namespace, "m_Namespace");
    transfer.Transfer(m_AssemblyName, "m_AssemblyName");
}

IMPLEMENT_OBJECT_SERIALIZE(MonoScript)

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache != nullptr)
    {
        m_ScriptCache->Release();
        m_ScriptCache = nullptr;
    }
}

void MonoScript::PrepareForDestroy()
{
    ReleaseCache();
    TextAsset::PrepareForDestroy();
}

void MonoScript::AfterLoad(AfterLoadMode mode)
{
    if ((static_cast<int32_t>(mode) & 2) != 0)
        return;
    RebuildCache();
}

void MonoScript::AfterLoadThreaded()
{
    ScriptingAttachCurrentThreadIfNeeded(ScriptingGetRootDomain());
    RebuildCache();
}

void MonoScript::Init(const char* text, const char* className, const char* nameSpace, const char* assemblyName)
{
    SetScriptText(core::string(text != nullptr ? text : "", kMemString));
    m_ClassName = className != nullptr ? className : "";
    m_Namespace = nameSpace != nullptr ? nameSpace : "";
    m_AssemblyName = assemblyName != nullptr ? assemblyName : "";
    m_PropertiesHash.Clear();
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    core::string path(ScriptingClassGetName(klass), kMemString);
    ScriptingClassPtr outermost = klass;
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringClass(klass); outer != nullptr;
         outer = ScriptingClassGetDeclaringClass(outer))
    {
        path = core::string(ScriptingClassGetName(outer), kMemString) + "/" + path;
        outermost = outer;
    }
    Init("", path.c_str(), ScriptingClassGetNamespace(outermost), ScriptingClassGetAssemblyName(klass));
}

core::string MonoScript::GetFullClassName() const
{
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

ScriptingClassPtr MonoScript::GetClass() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetClass() : nullptr;
}

int32_t MonoScript::GetScriptType() const
{
    return m_ScriptCache != nullptr ? m_ScriptCache->GetScriptType() : kScriptTypeNotInitialized;
}

void MonoScript::SetClass(ScriptingClassPtr klass)
{
    ReleaseCache();
    MonoScriptCache* cache = MonoScriptCache::Acquire(klass, this, m_ExecutionOrder);
    m_ScriptCache = cache;
}

void MonoScript::RebuildCache()
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr || manager->GetAssemblyNames().empty())
        return;
    SetClass(ScriptingFindClassInAssembly(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    MonoScript* script = static_cast<MonoScript*>(
        Object::Produce(TypeOf<MonoScript>(), TypeOf<MonoScript>(), 0, kMemScriptManager, kCreateObjectDefault));
    script->ResetToDefaults();
    script->InitFromClass(klass);
    if (MonoManager* manager = GetMonoManagerPtr())
        manager->InsertScript(script->GetInstanceID());
    script->AfterLoad(kAfterLoadCreated);
    return script;
}

namespace
{
template<class Predicate>
MonoScript* FirstListedScript(Predicate matches)
{
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    // Copied: resolving may load, and loading may list further scripts.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (const PPtr<Object>& each : manager->GetScripts())
        ids.push_back(each.GetInstanceID());
    for (int32_t id : ids)
        if (MonoScript* script = PPtr<MonoScript>(id).Get())
            if (matches(*script))
                return script;
    return nullptr;
}
} // namespace

MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass)
{
    return FirstListedScript([klass](MonoScript& script) { return script.GetClass() == klass; });
}

MonoScript* FindMonoScriptByClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    if (dot == nullptr)
        return FirstListedScript([name](MonoScript& script) { return script.GetScriptClassName() == name; });
    const core::string nameSpace(name, size_t(dot - name), kMemTempAlloc);
    const char* className = dot + 1;
    return FirstListedScript([&](MonoScript& script) {
        return script.GetScriptClassName() == className && script.GetNameSpace() == nameSpace;
    });
}

MonoScript* FindMonoScriptForScriptableObject(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        LOG_ERROR("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* script = FindMonoScriptForClass(klass);
    if (script == nullptr)
        return nullptr;
    const int32_t type = script->GetScriptType();
    const char* name = ScriptingClassGetName(klass);
    if (script->GetScriptCache() != nullptr && MonoScriptCache::IsValidScriptType(type))
    {
        if (script->GetClass() != nullptr)
            return script;
        LOG_ERROR("Instance of %s couldn't be created. All script needs to successfully compile first!", name);
        return nullptr;
    }
    if (type == kScriptTypeClassIsAbstract)
        LOG_ERROR("Can not create instance of abstract class '%s'.", name);
    else
        LOG_ERROR("Instance of %s couldn't be created. The the script class needs to derive from ScriptableObject.", name);
    return nullptr;
}
