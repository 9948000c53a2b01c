#pragma once
// The script manager (manager slot 5): the assemblies the build ships, their
// images, the scripting class that wraps each native type and the reverse
// map, and the start and stop of the scripting runtime.
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

class MonoScriptCache;

// The set of script assets, kept sorted without duplicates.
struct ScriptReferenceSet
{
    dynamic_array<PPtr<Object>> items;
};

// Not a registered type of its own: only MonoManager is made.
class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelId label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // The native type record paired with exactly this class, or null.
    const TypeRecord* ClassToNativeType(ScriptingClassPtr klass) const;
    // The wrapper class of a runtime type index (null: none).
    ScriptingClassPtr GetWrapperClass(uint32_t runtimeTypeIndex) const
    {
        return runtimeTypeIndex < m_WrapperClasses.size() ? m_WrapperClasses[runtimeTypeIndex] : nullptr;
    }
    // Fills the wrapper class per type and the class-to-type pairs.
    void RebuildNativeTypeTables();

    // The map of script caches is guarded by this lock: a script asset may
    // build its cache on the loading thread.
    Mutex& GetScriptCacheLock() { return m_ScriptCacheLock; }
    MonoScriptCache* FindScriptCache(uint64_t key) const;
    // Stores the record when the key is absent or maps to null.
    MonoScriptCache*& InsertScriptCache(uint64_t key, MonoScriptCache* record);
    void EraseScriptCache(uint64_t key) { m_ScriptCaches.erase(key); }
    // The script assets' ids, ascending without duplicates.
    void InsertScript(int32_t instanceID);

    const dynamic_array<core::string>& GetAssemblyNames() const { return m_AssemblyNames; }
    const dynamic_array<int32_t>& GetAssemblyTypes() const { return m_AssemblyTypes; }
    const dynamic_array<PPtr<Object>>& GetScripts() const { return m_Scripts.items; }
    ScriptingImagePtr GetImage(size_t index) const { return index < m_Images.size() ? m_Images[index] : nullptr; }
    // The type value of an assembly; a name without one counts as 0 (the two
    // lists are stored with lengths of their own).
    int32_t GetAssemblyType(size_t index) const { return index < m_AssemblyTypes.size() ? m_AssemblyTypes[index] : 0; }

protected:
    ScriptReferenceSet m_Scripts;
    std::vector<ScriptingClassPtr> m_WrapperClasses;
    std::map<uint64_t, MonoScriptCache*> m_ScriptCaches;
    Mutex m_ScriptCacheLock;
    std::vector<std::pair<ScriptingClassPtr, const TypeRecord*>> m_ClassToNativeType;
    dynamic_array<core::string> m_AssemblyNames;
    dynamic_array<int32_t> m_AssemblyTypes;
    std::vector<ScriptingImagePtr> m_Images;
};

class MonoManager : public ScriptingManager
{
public:
    MonoManager(MemLabelId label, ObjectCreationMode mode);
    ~MonoManager() override;

    // Completes the scripting start-up once the fields are read.
    void AfterLoad(AfterLoadMode mode) override;

    // Assembly-name resolution with the fallback from index 0 to the module
    // assemblies (type bits 1 or 2).
    ScriptingClassPtr FindClassInAssembly(const char* assembly, const char* nameSpace, const char* name) const;
    int32_t GetAssemblyIndexFromImage(ScriptingImagePtr image) const;
    core::string GetAssemblyName(int32_t index) const;
    // -1 when the name (as listed, or without folder and extension) is unknown.
    int32_t GetAssemblyIndex(const char* name) const;

    void SetAssemblies(const dynamic_array<core::string>& names, const dynamic_array<int32_t>& types);
    void LoadAssemblies();

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    std::unordered_map<std::string, int32_t> m_AssemblyIndex;
};

MonoManager& GetMonoManager();
MonoManager* GetMonoManagerPtr();

// Registers every internal call, then starts the runtime with its root
// domain and the main thread attached. Always true.
bool ScriptingRuntimeStart(const char* assembliesFolder, const char* configFolder, int argc, const char* const* argv);
void ScriptingRuntimeStop();
