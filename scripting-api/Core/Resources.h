#pragma once
// Assets built into the player, loaded by path and type; loaded objects of a
// type; the release of unreferenced assets. Every member forwards to a bound
// call of ResourcesBindings.h.
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Casts.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine
{
class AsyncOperation;

class Resources : public sys::Object
{
    BRUME_SCRIPT_CLASS(Resources, sys::Object)
public:
    static sys::Array* FindObjectsOfTypeAll(sys::TypeObject* type);
    // The type of Object.
    static BrumeEngine::Object* Load(sys::String* path);
    // ArgumentNullException for a null type; a null path is the empty one.
    static BrumeEngine::Object* Load(sys::String* path, sys::TypeObject* systemTypeInstance);
    // ArgumentNullException for a null path ("path"), then a null type.
    static sys::Array* LoadAll(sys::String* path, sys::TypeObject* systemTypeInstance);
    static BrumeEngine::Object* GetBuiltinResource(sys::TypeObject* type, sys::String* path);
    static AsyncOperation* UnloadUnusedAssets();

    template <class T>
    static T* Load(sys::String* path)
    {
        return sys::Cast<T>(Load(path, TypeOfClass<T>()));
    }
    template <class T>
    static sys::Array* LoadAll(sys::String* path)
    {
        return CastArray<T>(LoadAll(path, TypeOfClass<T>()));
    }
    template <class T>
    static sys::Array* FindObjectsOfTypeAll()
    {
        return CastArray<T>(FindObjectsOfTypeAll(TypeOfClass<T>()));
    }
    template <class T>
    static T* GetBuiltinResource(sys::String* path)
    {
        return sys::Cast<T>(GetBuiltinResource(TypeOfClass<T>(), path));
    }
    template <class T>
    static sys::Array* CastArray(sys::Array* objects)
    {
        return BrumeEngine::CastArray<T>(objects);
    }
};
} // namespace BrumeEngine
