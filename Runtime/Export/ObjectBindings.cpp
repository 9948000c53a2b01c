// Native wrappers of BrumeEngine.Object and BrumeEngine.ScriptableObject.
#include "Runtime/Export/ObjectBindings.h"
#include "Runtime/Export/ScriptableObjectBindings.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Transform/Transform.h"

using bindings::Require;

// The instance id sits right after the virtual-table pointer.
int32_t Object_GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return 8;
}

ScriptingStringPtr Object_GetName(ScriptingObjectPtr object)
{
    return bindings::StringResult(core::string(Require<Object>(object)->GetName()));
}

void Object_SetName(ScriptingObjectPtr object, ScriptingStringPtr name)
{
    Object& target = *Require<Object>(object);
    bindings::StringMarshaller text(name);
    target.SetName(text.Get().c_str());
}

ScriptingObjectPtr Object_Internal_CloneSingle(ScriptingObjectPtr source)
{
    return bindings::WrapperResult(CloneObject(*Require<Object>(source)));
}

ScriptingObjectPtr Object_Internal_CloneSingleWithParent(ScriptingObjectPtr source, ScriptingObjectPtr parent,
                                                         bool worldPositionStays)
{
    Object& original = *Require<Object>(source);
    Transform* father = Require<Transform>(parent);
    return bindings::WrapperResult(CloneObject(original, father, worldPositionStays));
}

ScriptingObjectPtr Object_Internal_InstantiateSingle_Injected(ScriptingObjectPtr source, const Vector3f* position,
                                                              const Quaternionf* rotation)
{
    return bindings::WrapperResult(InstantiateObject(*Require<Object>(source), *position, *rotation));
}

ScriptingStringPtr Object_ToString(ScriptingObjectPtr object)
{
    return bindings::StringResult(ObjectToString(bindings::Optional<Object>(object)));
}

ScriptingObjectPtr Object_FindObjectFromInstanceID(int32_t instanceID)
{
    return bindings::ReferenceResult(instanceID);
}

// A null or destroyed object passes id 0: nothing happens.
void Object_Destroy(ScriptingObjectPtr object, float delay)
{
    Scripting::DestroyObjectFromScripting(bindings::ObjectId(object), delay);
}

// The assets flag is not passed on: assets are never destroyed from here.
void Object_DestroyImmediate(ScriptingObjectPtr object, bool /*allowDestroyingAssets*/)
{
    Scripting::DestroyObjectFromScriptingImmediate(bindings::Optional<Object>(object));
}

// Scene objects only: live, not hidden, not from a file, active.
ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return Scripting::FindObjectsOfType(type, 1);
}

void ScriptableObject_CreateScriptableObject(ScriptingObjectPtr object)
{
    Scripting::CreateScriptableObject(object);
}

// Awake and enabled; null for a null type.
ScriptingObjectPtr ScriptableObject_CreateScriptableObjectInstanceFromType(ScriptingObjectPtr type)
{
    return Scripting::CreateScriptableObjectWithType(type, true);
}

void Object_DontDestroyOnLoad(ScriptingObjectPtr target)
{
    GetSceneManager().DontDestroyOnLoad(Require<Object>(target));
}

void Object_set_hideFlags(ScriptingObjectPtr object, int32_t flags)
{
    Require<Object>(object)->SetHideFlags(static_cast<uint32_t>(flags));
}
