#pragma once
// ScriptMapper (class id 94, manager slot 4): every shader of the build by
// name, for lookups by name (scripts, default materials, engine subsystems)
// and for the fallbacks and dependencies shaders name. Old built-in names
// are translated through a fixed table.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"

class Shader;

// One stored entry: a shader and its name.
struct ShaderNameEntry
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    PPtr<Shader> first;
    core::string second;
};

class ScriptMapper : public GlobalGameManager
{
public:
    explicit ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    // The shader of that name (exact bytes): of several, the highest
    // instance id that is not hide-and-don't-save, else the lowest; then the
    // name's current form when it is an old built-in name. Null when none.
    Shader* FindShader(const char* name) const;
    // The current name of an old built-in shader name, or null.
    static const char* LookupLegacyName(const char* name);

    // Adds or renames the entry of a shader (the first entry of a shader stays).
    void AddShader(Shader* shader, const char* name);
    size_t GetShaderCount() const { return m_ObjectToName.size(); }
    bool m_PreloadShaders = false;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    // Sorted by instance id, one entry per shader.
    dynamic_array<ShaderNameEntry> m_ObjectToName;
    // (name, instance id), by name, equal names by ascending id.
    struct NameIndexEntry
    {
        core::string name;
        int32_t instanceID;
    };
    dynamic_array<NameIndexEntry> m_NameIndex;
    void RebuildNameIndex();
    Shader* FindExact(const char* name) const;
};

// The manager in slot 4 (null before the global managers load).
ScriptMapper* GetScriptMapper();

// A shader another shader names (fallback, dependency). With `onlyListed`
// only the shaders of `dependencies` are searched (by name or its current
// form); otherwise the mapper's and the shader found joins `dependencies`
// once.
Shader* FindShaderForShaderDependency(const char* name, dynamic_array<int32_t>& dependencies, bool onlyListed);
