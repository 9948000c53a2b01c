// Native wrappers of BrumeEngine.GameObject, Component and Behaviour, and the
// engine operations behind creating game objects and adding components by
// scripting type.
#include "Runtime/Export/ComponentBindings.h"
#include "Runtime/Export/GameObjectBindings.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQuery.h"
#include "Runtime/Scripting/ScriptingObjectServices.h"
#include "Runtime/Transform/Transform.h"

using bindings::Require;

namespace
{
GameObject& Self(ScriptingObjectPtr self)
{
    return *Require<GameObject>(self);
}

// The component list's first pair is the transform.
ScriptingObjectPtr TransformOf(GameObject& go)
{
    return bindings::WrapperResult(go.GetComponentCount() > 0 ? go.GetComponentAtIndex(0) : nullptr);
}

ScriptingObjectPtr Query(const ScriptingComponentQueryRecord& query)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingComponentQuery(query, &exception);
    bindings::RaiseIfSet(exception);
    return bindings::Rewrap(result);
}

void StoreResult(intptr_t marker, ScriptingObjectPtr value)
{
    bindings::StoreInResultSlot(reinterpret_cast<void*>(marker), value);
}
} // namespace

// --- engine operations --------------------------------------------------------------------

GameObject* GameObjectBindings::Internal_CreateGameObject(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", "Transform", nullptr);
}

ScriptingObjectPtr MonoAddComponentWithType(GameObject& go, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        LOG_WARNING("AddComponent asking for invalid type");
        return nullptr;
    }
    ScriptingClassPtr monoBehaviour = GetCoreScriptingClasses().MonoBehaviour;
    if (monoBehaviour != nullptr && klass == monoBehaviour)
    {
        LOG_ERROR("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and "
                  "add it instead.");
        return nullptr;
    }
    // The game object may go while the component wakes: keep its id.
    const int32_t goID = go.GetInstanceID();
    core::string error;
    Brume::Component* added = nullptr;
    if (monoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviour))
    {
        if (FindMonoScriptForClass(klass) == nullptr)
            CreateMonoScriptForClass(klass);
        added = AddComponent(go, TypeOf<MonoBehaviour>(), klass, &error);
    }
    else
    {
        const TypeRecord* type = TypeRegistry::Get()->FindByName(ScriptingClassGetName(klass));
        if (type == nullptr || type->runtimeTypeIndex == kUndefinedRuntimeTypeIndex)
        {
            LOG_WARNING("AddComponent asking for \"%s\" which is not a Brume engine type.", ScriptingClassGetName(klass));
            return nullptr;
        }
        added = AddComponent(go, type, nullptr, &error);
    }
    if (added != nullptr)
        return ScriptingWrapperForObject(added);
    if (!error.empty())
        LOG_WITH_MODE(LogMode::kLog, Object::FindObjectByInstanceId(goID) != nullptr ? goID : 0, "%s", error.c_str());
    return nullptr;
}

// --- BrumeEngine.GameObject -----------------------------------------------------------------

ScriptingObjectPtr GameObject_CreatePrimitive(int32_t type)
{
    return bindings::WrapperResult(CreatePrimitive(type));
}

ScriptingObjectPtr GameObject_Find(ScriptingStringPtr name)
{
    bindings::StringMarshaller path(name);
    Transform* found = FindActiveTransformByPath(path.Get().c_str());
    return bindings::WrapperResult(found != nullptr ? found->GetGameObjectPtr() : nullptr);
}

ScriptingObjectPtr GameObject_GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = &Self(self);
    query.type = type;
    query.single = 1;
    query.includeInactive = 1;
    return Query(query);
}

ScriptingObjectPtr GameObject_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    GameObject& go = Self(self);
    bindings::StringMarshaller text(name);
    return bindings::Rewrap(Scripting::GetScriptingWrapperOfComponentOfGameObject(go, text.Get()));
}

void GameObject_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, intptr_t marker)
{
    if (self == nullptr)
        ScriptingRaiseNullReferenceException();
    GameObject* go = bindings::Optional<GameObject>(self);
    if (go == nullptr)
    {
        StoreResult(marker, nullptr);
        ScriptingRaiseNullReferenceException();
    }
    StoreResult(marker, ScriptingGetComponentFastPath(*go, type));
}

ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                                     bool includeInactive)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = &Self(self);
    query.type = type;
    query.single = 1;
    query.recursive = 1;
    query.includeInactive = includeInactive ? 1 : 0;
    return Query(query);
}

ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = &Self(self);
    query.type = type;
    query.single = 1;
    query.recursive = 1;
    query.direction = 1;
    return Query(query);
}

ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool typedArray,
                                                    bool recursive, bool includeInactive, bool reverse,
                                                    ScriptingObjectPtr resultList)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = &Self(self);
    query.type = type;
    query.typedArray = typedArray ? 1 : 0;
    query.recursive = recursive ? 1 : 0;
    query.includeInactive = includeInactive ? 1 : 0;
    query.direction = reverse ? 1 : 0;
    query.resultList = resultList;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingComponentQuery(query, &exception);
    bindings::RaiseIfSet(exception);
    return result;
}

ScriptingObjectPtr GameObject_Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return bindings::Rewrap(MonoAddComponentWithType(Self(self), type));
}

void GameObject_Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    bindings::StringMarshaller text(name);
    GameObject* go = GameObjectBindings::Internal_CreateGameObject(text.CString());
    ScriptingConnectWrapper(self, go);
}

// The options word (whether a receiver is required) is not looked at.
void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr methodName, ScriptingObjectPtr value,
                            int32_t /*options*/)
{
    GameObject& go = Self(self);
    bindings::StringMarshaller name(methodName);
    Scripting::SendScriptingMessage(go, name.Get().c_str(), value);
}

void GameObject_SetActive(ScriptingObjectPtr self, bool value)
{
    Self(self).SetActive(value);
}

bool GameObject_get_active(ScriptingObjectPtr self)
{
    return Self(self).IsActiveInHierarchy();
}

bool GameObject_get_activeInHierarchy(ScriptingObjectPtr self)
{
    return Self(self).IsActiveInHierarchy();
}

bool GameObject_get_activeSelf(ScriptingObjectPtr self)
{
    return Self(self).IsSelfActive();
}

int32_t GameObject_get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetLayer());
}

// A negative layer reads as a large one and is refused with the range error.
void GameObject_set_layer(ScriptingObjectPtr self, int32_t layer)
{
    Self(self).SetLayer(static_cast<uint32_t>(layer));
}

ScriptingObjectPtr GameObject_get_transform(ScriptingObjectPtr self)
{
    return TransformOf(Self(self));
}

// --- BrumeEngine.Component ------------------------------------------------------------------

ScriptingObjectPtr Component_get_gameObject(ScriptingObjectPtr self)
{
    return bindings::WrapperResult(Require<Brume::Component>(self)->GetGameObjectPtr());
}

ScriptingObjectPtr Component_get_transform(ScriptingObjectPtr self)
{
    GameObject* go = Require<Brume::Component>(self)->GetGameObjectPtr();
    if (go == nullptr)
        ScriptingRaiseException(
            ScriptingCreateBrumeException("%s", "The component is not attached to any game object!"));
    return TransformOf(*go);
}

void Component_GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, intptr_t marker)
{
    GameObject* go = Require<Brume::Component>(self)->GetGameObjectPtr();
    if (go == nullptr)
    {
        StoreResult(marker, nullptr);
        ScriptingRaiseNullReferenceException();
    }
    StoreResult(marker, ScriptingGetComponentFastPath(*go, type));
}

void Component_GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr type,
                                            ScriptingObjectPtr resultList)
{
    ScriptingComponentQueryRecord query;
    query.gameObject = Require<Brume::Component>(self)->GetGameObjectPtr();
    query.type = type;
    query.includeInactive = 1;
    query.typedArray = 0;
    query.resultList = resultList;
    ScriptingExceptionPtr exception = nullptr;
    ScriptingComponentQuery(query, &exception);
    bindings::RaiseIfSet(exception);
}

// --- BrumeEngine.Behaviour ------------------------------------------------------------------

bool Behaviour_get_enabled(ScriptingObjectPtr self)
{
    return Require<Behaviour>(self)->GetEnabled();
}

void Behaviour_set_enabled(ScriptingObjectPtr self, bool value)
{
    Require<Behaviour>(self)->SetEnabled(value);
}

bool Behaviour_get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return Require<Behaviour>(self)->IsAddedToManager();
}
