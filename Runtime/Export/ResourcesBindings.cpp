// Native wrappers of BrumeEngine.Resources and the resource loads behind
// them.
#include "Runtime/Export/ResourcesBindings.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQuery.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The object of an entry as `klass`: its wrapper, or the first component of
// the class on a game object. Null when neither; a failed query fills the slot.
ScriptingObjectPtr Match(const ResourcePathEntry& entry, ScriptingObjectPtr systemType, ScriptingClassPtr klass,
                         ScriptingExceptionPtr* exception)
{
    const int32_t id = entry.second.GetInstanceID();
    if (id == 0)
        return nullptr;
    if (ResourceManager* manager = GetResourceManager())
        manager->PreloadDependencies(id);
    Object* object = PPtr<Object>::Resolve(id);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
    if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
        return wrapper;
    if (GameObject* go = dynamic_cast<GameObject*>(object))
    {
        ScriptingComponentQueryRecord query;
        query.gameObject = go;
        query.type = systemType;
        query.single = 1;
        query.includeInactive = 1;
        return ScriptingComponentQuery(query, exception);
    }
    return nullptr;
}

core::string NormalizedPath(const char* path)
{
    core::string normalized(path != nullptr ? path : "");
    for (char& c : normalized)
        if (c == '\\')
            c = '/';
    return normalized;
}
} // namespace

bool IsPathInFolder(const char* path, const char* folder)
{
    size_t folderLength = std::strlen(folder);
    while (folderLength > 0 && folder[folderLength - 1] == '/')
        --folderLength;
    if (folderLength == 0)
        return true;
    for (size_t i = 0; i < folderLength; ++i)
    {
        char a = path[i];
        char b = folder[i];
        if (a == '\0')
            return false;
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return path[folderLength] == '\0' || path[folderLength] == '/';
}

ScriptingArrayPtr Resources_Bindings::FindObjectsOfTypeAll(ScriptingObjectPtr systemType)
{
    return Scripting::FindObjectsOfType(systemType, 2);
}

ScriptingObjectPtr Resources_Bindings::Load(const char* path, ScriptingObjectPtr systemType,
                                            ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    ResourceManager* manager = GetResourceManager();
    if (klass == nullptr || manager == nullptr)
        return nullptr;
    const core::string normalized = NormalizedPath(path);
    const ResourceManager::Range range = manager->GetPathRange(normalized.c_str());
    for (ResourceManager::Iterator entry = range.first; entry != range.second; ++entry)
    {
        ScriptingObjectPtr found = Match(*entry, systemType, klass, exception);
        if (*exception != nullptr)
            return nullptr;
        if (found != nullptr)
            return found;
    }
    return nullptr;
}

void Resources_Bindings::LoadAll(const char* folder, ScriptingObjectPtr systemType, ScriptingExceptionPtr* exception,
                                 dynamic_array<int32_t>& instanceIDs)
{
    *exception = nullptr;
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    ResourceManager* manager = GetResourceManager();
    if (klass == nullptr || manager == nullptr)
        return;
    const core::string normalized = NormalizedPath(folder);
    const ResourceManager::Range all = manager->GetAll();
    for (ResourceManager::Iterator entry = all.first; entry != all.second; ++entry)
    {
        if (!IsPathInFolder(entry->first.c_str(), normalized.c_str()))
            continue;
        ScriptingObjectPtr found = Match(*entry, systemType, klass, exception);
        if (*exception != nullptr)
            return;
        if (found != nullptr)
            instanceIDs.push_back(ScriptingObjectGetInstanceID(found));
    }
}

ScriptingObjectPtr WrapAsyncOperation(AsyncOperation* operation)
{
    return WrapAsyncOperation(operation, GetCoreScriptingClasses().AsyncOperation);
}

ScriptingObjectPtr WrapAsyncOperation(AsyncOperation* operation, ScriptingClassPtr klass)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = ScriptingNewObject(klass);
    if (wrapper == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    // The first field is the native operation.
    *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(wrapper) + 16) = operation;
    operation->BindScriptingObject(wrapper);
    return wrapper;
}

ScriptingObjectPtr Resources_Bindings::UnloadUnusedAssets()
{
    return WrapAsyncOperation(CreateUnloadUnusedAssetsOperation(true, false));
}

// --- wrappers ---------------------------------------------------------------------------------

ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    return Resources_Bindings::FindObjectsOfTypeAll(type);
}

ScriptingObjectPtr Resources_GetBuiltinResource(ScriptingObjectPtr type, ScriptingStringPtr path)
{
    bindings::RequireReference(type, "type");
    bindings::StringMarshaller text(path);
    return GetBuiltinResourceFromScript(ScriptingClassFromSystemType(type), text.Get().c_str());
}

ScriptingObjectPtr Resources_Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    bindings::RequireReference(systemTypeInstance, "systemTypeInstance");
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = nullptr;
    {
        bindings::StringMarshaller text(path);
        result = Resources_Bindings::Load(text.Get().c_str(), systemTypeInstance, &exception);
    }
    bindings::RaiseIfSet(exception);
    return result;
}

ScriptingArrayPtr Resources_LoadAll(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    bindings::RequireReference(reinterpret_cast<ScriptingObjectPtr>(path), "path");
    bindings::RequireReference(systemTypeInstance, "systemTypeInstance");
    ScriptingExceptionPtr exception = nullptr;
    dynamic_array<int32_t> ids(kMemTempAlloc);
    {
        bindings::StringMarshaller text(path);
        Resources_Bindings::LoadAll(text.Get().c_str(), systemTypeInstance, &exception, ids);
    }
    bindings::RaiseIfSet(exception);
    ScriptingArrayPtr array = ScriptingNewArray(bindings::WrapperClassOfType(TypeOf<Object>()->runtimeTypeIndex),
                                                sizeof(void*), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ScriptingArraySetRef(array, i, ScriptingWrapperForObject(PPtr<Object>::Resolve(ids[i])));
    return array;
}

ScriptingObjectPtr Resources_UnloadUnusedAssets()
{
    return Resources_Bindings::UnloadUnusedAssets();
}
