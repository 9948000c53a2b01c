#include "scripting-api/AssetBundle/AssetBundle.h"

#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace
{
// The engine's bundle calls come with the bundle bindings; these slots take
// their names from there.
constinit sys::InternalCall<sys::Object*(sys::Object*, sys::String*, sys::Object*)> s_LoadAsset_Internal{
    "BrumeEngine.AssetBundle::LoadAsset_Internal(System.String,System.Type)"};
constinit sys::InternalCall<sys::Array*(sys::Object*, sys::String*, sys::Object*)>
    s_LoadAssetWithSubAssets_Internal{"BrumeEngine.AssetBundle::LoadAssetWithSubAssets_Internal(System.String,System.Type)"};

[[noreturn]] void RaiseNullReference(const char* message)
{
    sys::RaiseNew("System", "NullReferenceException", message);
}
constexpr const char* kNullType = "The type of the assets to load must not be null.";
} // namespace

Object* AssetBundle::LoadAsset(sys::String* name, sys::TypeObject* type)
{
    if (name == nullptr)
        RaiseNullReference("The name of the asset to load must not be null.");
    if (name->Length() == 0)
        RaiseArgumentException("The name of the asset to load must not be empty.");
    if (type == nullptr)
        RaiseNullReference(kNullType);
    return static_cast<Object*>(s_LoadAsset_Internal(this, name, type));
}

sys::Array* AssetBundle::LoadAllAssets(sys::TypeObject* type)
{
    if (type == nullptr)
        RaiseNullReference(kNullType);
    return s_LoadAssetWithSubAssets_Internal(this, sys::String::NewUTF8(""), type);
}
} // namespace BrumeEngine

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::AssetBundle, "BrumeEngine.AssetBundleModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::AssetBundle>&) {})
