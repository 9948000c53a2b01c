#include "Runtime/Scripting/ScriptingObjectServices.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"

namespace Scripting
{
bool SendScriptingMessage(GameObject& go, const char* name, ScriptingObjectPtr argument)
{
    if (!go.IsActiveInHierarchy())
        return false;
    if (GetDisallowedCallFlags() & kDisallowSendMessage)
        LOG_WARNING("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.");
    const int32_t goID = go.GetInstanceID();
    bool received = false;
    // By index, re-reading the list: a receiver may add components (the
    // array moves) or destroy siblings.
    for (size_t i = 0;; ++i)
    {
        GameObject* current = PPtr<GameObject>(goID).Get();
        if (current == nullptr)
            return true;
        if (i >= current->GetComponentCount())
            break;
        Brume::Component* component = current->GetComponentAtIndex(i);
        if (!component->IsScriptBehaviour() || component->GetInstanceID() == 0)
            continue;
        MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(component);
        if (behaviour->IsBeingDestroyed() || !behaviour->IsInstanceAlive())
            continue;
        ScriptingMethodPtr method = ScriptingFindMethodCached(behaviour->GetScriptClass(), name);
        if (method == nullptr)
            continue;
        behaviour->InvokeMethodOrCoroutine(method, argument);
        received = true;
        if (PPtr<GameObject>(goID).Get() == nullptr)
            return true;
    }
    return received;
}

void DestroyObjectFromScripting(int32_t instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        LOG_ERROR("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nAlso think twice if you "
                  "really want to destroy something in edit mode. Since this will destroy objects permanently.");
        return;
    }
    Object* object = PPtr<Object>::Resolve(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        auto disable = [](GameObject& go) {
            for (size_t i = 0; i < go.GetComponentCount(); ++i)
            {
                Brume::Component* component = go.GetComponentAtIndex(i);
                if (component->Is<Behaviour>())
                    component->SetEnabled(false);
            }
        };
        if (object->Is<Behaviour>())
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->Is<GameObject>())
        {
            GameObject& go = *static_cast<GameObject*>(object);
            disable(go);
            // One level of children: theirs go when the hierarchy does.
            if (Transform* transform = go.QueryTransform())
            {
                dynamic_array<int32_t> children(kMemTempAlloc);
                for (size_t i = 0; i < transform->GetChildrenCount(); ++i)
                    if (GameObject* child = transform->GetChild(i).GetGameObjectPtr())
                        children.push_back(child->GetInstanceID());
                for (int32_t id : children)
                    if (GameObject* child = PPtr<GameObject>(id).Get())
                        disable(*child);
            }
        }
        object = PPtr<Object>::Resolve(instanceID);
        if (object == nullptr)
            return;
    }
    if (CheckDestroyAllowed(*object))
        DestroyObjectDelayed(object, delay);
}

void DestroyObjectFromScriptingImmediate(Object* object)
{
    if (object != nullptr && CheckDestroyAllowed(*object))
        DestroyObjectImmediate(object);
}

namespace
{
MonoBehaviour* NewScriptObjectBehaviour()
{
    return static_cast<MonoBehaviour*>(
        Object::Produce(TypeOf<MonoBehaviour>(), TypeOf<MonoBehaviour>(), 0, kMemBaseObject, kCreateObjectDefault));
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectWithType(ScriptingObjectPtr systemType, bool awake)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* behaviour = NewScriptObjectBehaviour();
    const int32_t id = behaviour->GetInstanceID();
    behaviour->SetScriptClass(klass);
    if (awake)
        behaviour->ResetAndActivate(true);
    return ScriptingWrapperForInstanceID(id);
}

void CreateScriptableObject(ScriptingObjectPtr object)
{
    if (object == nullptr || ScriptingObjectGetCachedPtr(object) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClass(object);
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    LOG_WARNING("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.",
                nameSpace, nameSpace[0] != '\0' ? "." : "", name, name);
    MonoBehaviour* behaviour = NewScriptObjectBehaviour();
    const int32_t id = behaviour->GetInstanceID();
    behaviour->SetScriptClass(klass, object);
    if (PPtr<MonoBehaviour>(id).Get() != nullptr)
        behaviour->ResetAndActivate(true);
}

const TypeRecord* GetNativeTypeForScriptingClass(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    TypeRegistry* registry = TypeRegistry::Get();
    if (registry == nullptr)
        return nullptr;
    for (; klass != nullptr; klass = ScriptingClassGetParent(klass))
    {
        if (core.Object == nullptr || !ScriptingClassIsSubclassOf(klass, core.Object))
            return nullptr;
        const char* name = ScriptingClassGetName(klass);
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(ScriptingClassGetNamespace(klass), "BrumeEngine") == 0)
            name = "MonoBehaviour";
        const TypeRecord* type = registry->FindByName(name);
        if (type == nullptr)
            continue;
        const bool scriptClass = (core.MonoBehaviour != nullptr && ScriptingClassIsSubclassOf(klass, core.MonoBehaviour)) ||
                                 (core.ScriptableObject != nullptr &&
                                  ScriptingClassIsSubclassOf(klass, core.ScriptableObject));
        if (type->IsDerivedFrom(TypeOf<MonoBehaviour>()) == scriptClass)
            return type;
    }
    return nullptr;
}

ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr systemType, int32_t mode)
{
    ScriptingClassPtr klass = ScriptingClassFromSystemType(systemType);
    if (klass == nullptr)
    {
        LOG_ERROR("FindAllObjectsOfType: Invalid Type");
        return nullptr;
    }
    const TypeRecord* type = GetNativeTypeForScriptingClass(klass);
    if (type == nullptr)
    {
        LOG_ERROR("FindAllObjectsOfType: The type has to be derived from BrumeEngine.Object. Type is %s.",
                  ScriptingClassGetName(klass));
        return nullptr;
    }
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllObjectsOfType(type, objects, true);
    dynamic_array<ScriptingObjectPtr> kept(kMemTempAlloc);
    kept.reserve(objects.size());
    for (Object* object : objects)
    {
        if (mode != 2 && (object->GetHideFlags() & 4) != 0)
            continue;
        if (mode == 1)
        {
            if (object->IsPersistent())
                continue;
            const bool scriptableObject =
                object->IsScriptBehaviour() &&
                (static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptTypeScriptableObject ||
                 static_cast<MonoBehaviour*>(object)->GetScriptType() == kScriptTypeEditorScriptableObject);
            if (object->Is<GameObject>() && !static_cast<GameObject*>(object)->IsActiveInHierarchy())
                continue;
            if (!scriptableObject && object->Is<Brume::Component>())
            {
                GameObject* go = static_cast<Brume::Component*>(object)->GetGameObjectPtr();
                if (go == nullptr || !go->IsActiveInHierarchy())
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = ScriptingWrapperForObject(object);
        if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            continue;
        kept.push_back(wrapper);
    }
    return ScriptingNewObjectArray(kept.data(), kept.size(), klass);
}

ScriptingObjectPtr GetScriptingWrapperOfComponentOfGameObject(GameObject& go, const core::string& name)
{
    if (TypeRegistry* registry = TypeRegistry::Get())
        if (const TypeRecord* type = registry->FindByName(name.c_str()); type != nullptr && type->IsDerivedFrom(TypeOf<Brume::Component>()))
            return ScriptingWrapperForObject(go.QueryComponentByType(type));
    ScriptingClassPtr klass = nullptr;
    if (MonoScript* script = FindMonoScriptByClassName(name.c_str()))
        klass = script->GetClass();
    if (klass == nullptr && !name.empty())
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            Brume::Component* component = go.GetComponentAtIndex(i);
            if (component->IsScriptBehaviour() &&
                static_cast<MonoBehaviour*>(component)->GetScriptFullClassName() == name)
                klass = static_cast<MonoBehaviour*>(component)->GetScriptClass();
        }
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Brume::Component* component = go.GetComponentAtIndex(i);
        if (!component->IsScriptBehaviour())
            continue;
        ScriptingObjectPtr wrapper = component->GetCachedScriptingObject();
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClass(wrapper), klass))
            return wrapper;
    }
    return nullptr;
}

ScriptingClassPtr GetWrapperClassForType(const TypeRecord* type)
{
    return type != nullptr ? ScriptingManagerWrapperClassForType(type->runtimeTypeIndex) : nullptr;
}

bool IsGenericListClass(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "List`1") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

bool IsGenericDictionaryClass(ScriptingClassPtr klass)
{
    return klass != nullptr && std::strcmp(ScriptingClassGetName(klass), "Dictionary`2") == 0 &&
           ScriptingClassGetImage(klass) == ScriptingGetCorlibImage();
}

ScriptingFieldPtr GetListItemsField(ScriptingClassPtr klass)
{
    if (!IsGenericListClass(klass))
        return nullptr;
    dynamic_array<ScriptingFieldPtr> fields(kMemTempAlloc);
    ScriptingClassGetFields(klass, fields);
    for (ScriptingFieldPtr field : fields)
        if (ScriptingFieldGetOffset(field) == 16)
            return field;
    return nullptr;
}

core::string FormatUnsupportedEnumMessage(ScriptingFieldPtr field)
{
    ScriptingClassPtr enumClass = ScriptingClassFromType(ScriptingFieldGetType(field));
    ScriptingClassPtr underlying = enumClass != nullptr ? ScriptingClassGetElementType(enumClass) : nullptr;
    return FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'",
                        underlying != nullptr ? ScriptingClassGetName(underlying) : "",
                        ScriptingFieldGetName(field), ScriptingClassGetName(ScriptingFieldGetParent(field)));
}
} // namespace Scripting
