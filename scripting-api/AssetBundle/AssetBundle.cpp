#include "scripting-api/AssetBundle/AssetBundle.h"

#include "Runtime/Export/AssetBundleBindings.h"
#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace AssetBundleCalls
{
BRUME_ASSET_BUNDLE_BINDINGS(BRUME_SCRIPT_SLOT)
} // namespace AssetBundleCalls

namespace
{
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
    return static_cast<Object*>(AssetBundleCalls::LoadAsset_Internal(this, name, type));
}

sys::Array* AssetBundle::LoadAllAssets(sys::TypeObject* type)
{
    if (type == nullptr)
        RaiseNullReference(kNullType);
    return AssetBundleCalls::LoadAssetWithSubAssets_Internal(this, sys::String::NewUTF8(""), type);
}
} // namespace BrumeEngine

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::AssetBundle, "BrumeEngine.AssetBundleModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::AssetBundle>&) {})
