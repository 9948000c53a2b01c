#pragma once
// The scripting side of a loaded asset bundle, as far as assets are loaded
// from it by name and type. The loads are the bundle's internal calls, bound
// by name and registered by the asset-bundle module when it initialises.
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Casts.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine
{
class AssetBundle : public Object
{
    BRUME_SCRIPT_CLASS(AssetBundle, Object)
public:
    // NullReferenceException for a null name, ArgumentException for an
    // empty one, NullReferenceException for a null type, in that order; a
    // name the bundle does not hold gives null.
    Object* LoadAsset(sys::String* name, sys::TypeObject* type);
    // Every asset of the type, sub-assets included; NullReferenceException
    // for a null type.
    sys::Array* LoadAllAssets(sys::TypeObject* type);

    template <class T>
    T* LoadAsset(sys::String* name)
    {
        return sys::Cast<T>(LoadAsset(name, TypeOfClass<T>()));
    }
    template <class T>
    sys::Array* LoadAllAssets()
    {
        return CastArray<T>(LoadAllAssets(TypeOfClass<T>()));
    }
    template <class T>
    static sys::Array* CastArray(sys::Array* objects)
    {
        return BrumeEngine::CastArray<T>(objects);
    }
};
} // namespace BrumeEngine
