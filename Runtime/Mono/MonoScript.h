#pragma once
// MonoScript: the asset that names a script class in serialized data (a
// script component's m_Script refers to one): class name, namespace and
// assembly, the class's execution order and a hash of its serialized
// properties. After loading it resolves the class and holds its
// MonoScriptCache.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Utilities/Hash128.h"

class MonoScriptCache;

class MonoScript : public TextAsset
{
public:
    explicit MonoScript(MemLabelId label, ObjectCreationMode mode);
    ~MonoScript() override;

    void PrepareForDestroy() override;
    void AfterLoad(AfterLoadMode mode) override;
    void AfterLoadThreaded() override;
    bool ExcludedFromReferenceWalk() const override { return true; }

    void Init(const char* text, const char* className, const char* nameSpace, const char* assemblyName);
    void InitFromClass(ScriptingClassPtr klass);
    core::string GetFullClassName() const;
    const core::string& GetScriptClassName() const { return m_ClassName; }
    const core::string& GetNameSpace() const { return m_Namespace; }
    const core::string& GetAssemblyName() const { return m_AssemblyName; }
    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t order) { m_ExecutionOrder = order; }
    const Hash128& GetPropertiesHash() const { return m_PropertiesHash; }
    void SetPropertiesHash(const Hash128& hash) { m_PropertiesHash = hash; }

    ScriptingClassPtr GetClass() const;
    int32_t GetScriptType() const;
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    void SetClass(ScriptingClassPtr klass);
    // Finds the class by assembly, namespace and name (nothing before the
    // script manager has its assemblies).
    void RebuildCache();

    // "m_ExecutionOrder", "m_PropertiesHash", "m_ClassName", "m_Namespace",
    // "m_AssemblyName" after the text asset's fields.
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    void ReleaseCache();

    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    MonoScriptCache* m_ScriptCache = nullptr;
    core::string m_ClassName;
    core::string m_Namespace;
    core::string m_AssemblyName;
};

// A script asset made at run time for a class without one.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
// The listed script of the class with the lowest id.
MonoScript* FindMonoScriptForClass(ScriptingClassPtr klass);
// By bare or namespace-qualified class name ("N.M.Class").
MonoScript* FindMonoScriptByClassName(const char* name);
// The script to bind a scriptable object or component made by class; logs
// why a found script cannot be used.
MonoScript* FindMonoScriptForScriptableObject(ScriptingClassPtr klass);
