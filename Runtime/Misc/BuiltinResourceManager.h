#pragma once
// The engine's own assets (shaders, the default font, primitive meshes, the
// GUI skin, splash images) in the default resource file, found by class and
// name. Rows map (name, class) to the object's fixed file id and the
// instance id the persistent manager gives it; objects load on first use.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class Object;
struct TypeRecord;

struct BuiltinResource
{
    const char* name;       // static, not owned
    const TypeRecord* type; // static, not owned
    int64_t fileID;
    int32_t instanceID;
};

class BuiltinResourceManager
{
public:
    BuiltinResourceManager();

    // Registers the engine's rows under "Library/brume default resources"
    // and sorts them. Once, from engine graphics start-up.
    void InitializeResources();
    // Appends a row (nothing is loaded); returns its instance id.
    int32_t RegisterResource(int64_t fileID, const char* name, const TypeRecord* type);
    // Sorts by name (byte-wise), then class id.
    void SortResources();

    // 0 when no row has exactly this name and class.
    int32_t FindInstanceID(const TypeRecord* type, const char* name) const;
    // Null (logged) for a missing row, a failed load or an object of another
    // class. Before registration, null without a message for all but "Soft.psd".
    Object* GetResource(const TypeRecord* type, const char* name);
    // Frees a loaded object but keeps the file mapping: a later request
    // loads it again under the same id.
    void UnloadResource(const TypeRecord* type, const char* name);
    // Destroys every loaded object and empties the table (engine shutdown).
    void DestroyAllResources();

    const dynamic_array<BuiltinResource>& GetResources() const { return m_Resources; }
    const core::string& GetResourceFilePath() const { return m_ResourceFilePath; }
    bool IsRegistered() const { return m_Registered; }

private:
    dynamic_array<BuiltinResource> m_Resources;
    core::string m_ResourceFilePath;
    bool m_Registered = false;
};

BuiltinResourceManager& GetBuiltinResourceManager();

// The native side of the scripting call for a built-in resource: the
// resource of the first engine class found walking up from the managed
// class, as its wrapper when that is of the managed class (null otherwise).
// An empty path raises the managed ArgumentException "Invalid path".
ScriptingObjectPtr GetBuiltinResourceFromScript(ScriptingClassPtr managedClass, const char* path);
