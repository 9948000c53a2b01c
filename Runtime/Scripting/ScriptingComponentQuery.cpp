#include "Runtime/Scripting/ScriptingComponentQuery.h"

#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace
{
struct Matcher
{
    ScriptingComponentQueryKind kind;
    ScriptingClassPtr klass;
    const TypeRecord* native;

    bool operator()(Brume::Component* component) const
    {
        switch (kind)
        {
        case kQueryNative:
            return native->ContainsRuntimeIndex(component->GetRuntimeTypeIndex());
        case kQueryScriptClass:
        {
            if (!component->IsScriptBehaviour())
                return false;
            ScriptingClassPtr own = static_cast<MonoBehaviour*>(component)->GetScriptClass();
            return own != nullptr && ScriptingClassHasParent(own, klass);
        }
        case kQueryInterface:
        {
            ScriptingClassPtr own = component->IsScriptBehaviour()
                                        ? static_cast<MonoBehaviour*>(component)->GetScriptClass()
                                        : ScriptingManagerWrapperClassForType(component->GetRuntimeTypeIndex());
            return own != nullptr && ScriptingClassIsSubclassOf(own, klass);
        }
        }
        return false;
    }
};

// Appends the matches of one game object; false once a single match is found.
bool Visit(GameObject& go, const Matcher& matches, bool single, dynamic_array<Brume::Component*>& found)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Brume::Component* component = go.GetComponentAtIndex(i);
        if (!matches(component))
            continue;
        if (found.capacity() == 0)
            found.reserve(10);
        found.push_back(component);
        if (single)
            return false;
    }
    return true;
}

// Iterative: loaded hierarchies may be of any depth.
void Collect(const ScriptingComponentQueryRecord& query, const Matcher& matches, dynamic_array<Brume::Component*>& found)
{
    GameObject& start = *query.gameObject;
    const bool single = query.single != 0;
    if (!query.recursive)
    {
        Visit(start, matches, single, found);
        return;
    }
    if (query.direction == 1)
    {
        for (Transform* t = start.QueryTransform(); t != nullptr; t = t->GetParent())
        {
            GameObject* go = t->GetGameObjectPtr();
            if (go == nullptr || (!query.includeInactive && !go->IsActiveInHierarchy()))
                continue;
            if (!Visit(*go, matches, single, found))
                return;
        }
        if (start.QueryTransform() == nullptr && (query.includeInactive || start.IsActiveInHierarchy()))
            Visit(start, matches, single, found);
        return;
    }
    if (!Visit(start, matches, single, found))
        return;
    Transform* root = start.QueryTransform();
    if (root == nullptr)
        return;
    dynamic_array<Transform*> stack(kMemTempAlloc);
    for (size_t i = root->GetChildrenCount(); i-- > 0;)
        stack.push_back(&root->GetChild(i));
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        GameObject* go = t->GetGameObjectPtr();
        if (go == nullptr || (!go->IsSelfActive() && !query.includeInactive))
            continue;
        if (!Visit(*go, matches, single, found))
            return;
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            stack.push_back(&t->GetChild(i));
    }
}

} // namespace

ScriptingObjectPtr ScriptingComponentQuery(const ScriptingComponentQueryRecord& query, ScriptingExceptionPtr* exception)
{
    *exception = nullptr;
    ScriptingClassPtr klass = query.type != nullptr ? ScriptingClassFromSystemType(query.type) : nullptr;
    if (klass == nullptr)
    {
        *exception = ScriptingCreateArgumentException("Type cannot be null.");
        return nullptr;
    }
    Matcher matches{kQueryScriptClass, klass, nullptr};
    MonoManager* manager = GetMonoManagerPtr();
    if (const TypeRecord* native = manager != nullptr ? manager->ClassToNativeType(klass) : nullptr)
    {
        matches.kind = kQueryNative;
        matches.native = native;
    }
    else if (ScriptingClassIsInterface(klass))
        matches.kind = kQueryInterface;

    dynamic_array<Brume::Component*> found(kMemTempAlloc);
    if (query.gameObject != nullptr)
        Collect(query, matches, found);
    if (query.single)
        return found.empty() ? nullptr : ScriptingWrapperForObject(found[0]);

    ScriptingClassPtr element = query.typedArray ? klass : GetCoreScriptingClasses().Component;
    if (query.resultList == nullptr)
    {
        ScriptingArrayPtr array = ScriptingNewArray(element, sizeof(void*), found.size());
        for (size_t i = 0; i < found.size(); ++i)
            ScriptingArraySetRef(array, i, ScriptingWrapperForObject(found[i]));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    // The class library's List`1: item array, size, version.
    sys::List* list = static_cast<sys::List*>(query.resultList);
    if (list->m_Items.Get() == nullptr || ScriptingArrayLength(list->m_Items.Get()) < found.size())
        list->m_Items = ScriptingNewArray(element, sizeof(void*), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        ScriptingArraySetRef(list->m_Items.Get(), i, ScriptingWrapperForObject(found[i]));
    list->m_Size = static_cast<int32_t>(found.size());
    list->m_Version += 1;
    return nullptr;
}

ScriptingObjectPtr ScriptingComponentQueryRaising(const ScriptingComponentQueryRecord& query)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = ScriptingComponentQuery(query, &exception);
    if (exception != nullptr)
        ScriptingRaiseException(exception);
    return result;
}

ScriptingObjectPtr ScriptingGetComponentFastPath(GameObject& go, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType != nullptr ? ScriptingClassFromSystemType(systemType) : nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    if (const TypeRecord* native = klass != nullptr && manager != nullptr ? manager->ClassToNativeType(klass) : nullptr)
        return ScriptingWrapperForObject(go.QueryComponentByType(native));
    ScriptingComponentQueryRecord query;
    query.gameObject = &go;
    query.type = systemType;
    query.single = 1;
    query.includeInactive = 1;
    return ScriptingComponentQueryRaising(query);
}
