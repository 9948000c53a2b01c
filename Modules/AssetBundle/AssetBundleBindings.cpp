// Native wrappers of BrumeEngine.AssetBundle, registered when the module
// initialises.
#include "Modules/AssetBundle/AssetBundleBindings.h"

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Export/AssetBundleBindings.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

namespace
{
AssetTypeFilter FilterFor(ScriptingObjectPtr systemType)
{
    AssetTypeFilter filter;
    filter.scriptClass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    return filter;
}
} // namespace

ScriptingObjectPtr AssetBundle_LoadFromMemory_Internal(ScriptingArrayPtr bytes, uint32_t crc)
{
    const uintptr_t length = bytes != nullptr ? ScriptingArrayLength(bytes) : 0;
    if (length == 0)
        return nullptr;
    AssetBundle* bundle = LoadFromMemory(ScriptingArrayElementAddress(bytes, 0, 1), length, crc);
    return bundle != nullptr ? ScriptingWrapperForObject(bundle) : nullptr;
}

ScriptingObjectPtr AssetBundle_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                  ScriptingObjectPtr type)
{
    AssetBundle* bundle = bindings::Require<AssetBundle>(self);
    bindings::StringMarshaller path(name);
    ScriptingExceptionPtr exception = nullptr;
    Object* object = bundle->LoadAsset(path.Get().c_str(), FilterFor(type), &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return object != nullptr ? ScriptingWrapperForObject(object) : nullptr;
}

ScriptingArrayPtr AssetBundle_GetAllScenePaths(ScriptingObjectPtr self)
{
    return bindings::StringArrayResult(bindings::Require<AssetBundle>(self)->GetAllScenePaths());
}

ScriptingArrayPtr AssetBundle_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                              ScriptingObjectPtr type)
{
    AssetBundle* bundle = bindings::Require<AssetBundle>(self);
    bindings::StringMarshaller path(name);
    ScriptingExceptionPtr exception = nullptr;
    const dynamic_array<Object*> objects = bundle->LoadAssetWithSubAssets(path.Get().c_str(), FilterFor(type), &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return bindings::ObjectArrayResult(objects, GetCoreScriptingClasses().Object);
}

void RegisterAssetBundleBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_ASSET_BUNDLE_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}
