#include "Runtime/Misc/GameObjectUtility.h"

#include <algorithm>
#include <cstring>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/CoreMessages.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/PersistentManager.h"

using Brume::Component;

namespace
{
// A script class by bare or namespace-qualified name, through the script
// assets (null: none).
ScriptingClassPtr FindScriptClassByName(const char* name)
{
    if (MonoScript* script = FindMonoScriptByClassName(name))
        return script->GetClass();
    // A class without a script asset: by name in the loaded assemblies.
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr behaviour = GetCoreScriptingClasses().MonoBehaviour;
    if (behaviour == nullptr)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    const core::string nameSpace = dot != nullptr ? core::string(name, size_t(dot - name)) : core::string();
    const char* className = dot != nullptr ? dot + 1 : name;
    for (const core::string& assembly : manager->GetAssemblyNames())
        if (ScriptingClassPtr klass = ScriptingFindClassInAssembly(assembly.c_str(), nameSpace.c_str(), className))
            if (ScriptingClassIsSubclassOf(klass, behaviour))
                return klass;
    return nullptr;
}

ScriptingClassPtr GetScriptClassOfComponent(const Object& component)
{
    return IsObjectMonoBehaviour(&component) ? static_cast<const MonoBehaviour&>(component).GetScriptClass() : nullptr;
}

core::string GetScriptClassFullName(ScriptingClassPtr scriptClass)
{
    const char* nameSpace = ScriptingClassGetNamespace(scriptClass);
    if (nameSpace == nullptr || nameSpace[0] == '\0')
        return core::string(ScriptingClassGetName(scriptClass));
    return core::string(nameSpace) + "." + ScriptingClassGetName(scriptClass);
}

constexpr uint32_t kActivationBusyBits = GameObject::kActivatingChildren | GameObject::kActivatingComponents |
                                         GameObject::kDeactivatingChildren | GameObject::kDeactivatingComponents;
constexpr uint32_t kNotEditableBit = 1u << 16;
constexpr uint32_t kNotDestroyableBit = 1u << 19;
constexpr uint16_t kMainCameraTag = 5;
const char kMultipleDestroyMessage[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kBusyGameObjectMessage[] = "Cannot destroy GameObject while it is being activated or deactivated.";

struct ClassToAdd
{
    const TypeRecord* type;
    ScriptingClassPtr scriptClass;
};
typedef dynamic_array<ClassToAdd> ClassList;

void SetError(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error = text;
}

bool IsComponentClass(const TypeRecord* type)
{
    return type->IsDerivedFrom(TypeOf<Component>());
}

bool IsAlive(const Object* object, int32_t instanceID)
{
    return instanceID != 0 && ObjectRegistry::Get()->Find(instanceID) == object;
}

// A concrete required class, or the message listing its concrete subclasses.
bool RequireConcrete(GameObject& go, const TypeRecord* type, core::string* error)
{
    if (!type->isAbstract)
        return true;
    if (error != nullptr)
    {
        dynamic_array<const TypeRecord*> concrete(kMemTempAlloc);
        TypeRegistry::Get()->FindAllDerivedClasses(type, concrete, true);
        core::string list;
        for (size_t i = 0; i < concrete.size(); ++i)
        {
            if (i != 0)
                list += " or ";
            list += FormatString("'%s'", concrete[i]->className);
        }
        *error = FormatString("Adding component failed. Add required component of type %s to the game object '%s' first.",
                              list.c_str(), go.GetName());
    }
    return false;
}

bool CollectComponentsToAdd(GameObject& go, const TypeRecord* type, ScriptingClassPtr scriptClass, ClassList& toAdd,
                            ClassList& visited, core::string* error)
{
    if (go.IsDestroying())
    {
        SetError(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (!IsComponentClass(type))
    {
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", type->className));
        return false;
    }
    const TypeRecordList& conflicts = GetConflictingComponents(type);
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        const Component* existing = go.GetComponentAtIndex(i);
        for (const TypeRecord* conflict : conflicts)
            if (existing->IsDerivedFrom(conflict))
            {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing '%s' derived component!",
                                             type->className, go.GetName(), existing->GetClassName()));
                return false;
            }
    }
    for (const ClassToAdd& entry : visited)
        for (const TypeRecord* conflict : conflicts)
            if (entry.type->IsDerivedFrom(conflict))
            {
                SetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                             type->className, go.GetName(), entry.type->className));
                return false;
            }
    // A second plain Transform is refused with its own message when created.
    if (type != TypeOf<Transform>() && go.QueryComponentByType(type) != nullptr && !AllowsMultipleComponents(type))
    {
        SetError(error, FormatString("Can't add component '%s' to %s because such a component is already added to the game object!",
                                     type->className, go.GetName()));
        return false;
    }
    const uint32_t flags = go.GetFlagsWord();
    if ((flags & Object::kPersistentBit) != 0 && (flags & kNotEditableBit) != 0)
    {
        SetError(error, FormatString("Can't add component '%s' to %s because the game object is a generated prefab and can only be modified through an AssetPostprocessor.",
                                     type->className, go.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        SetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add component of type that is derived from '%s' instead.",
                                     type->className, type->className));
        return false;
    }
    visited.push_back(ClassToAdd{type, scriptClass});
    // Copied: the recursion may build further table entries.
    const TypeRecordList& requiredRef = GetRequiredComponents(type);
    dynamic_array<const TypeRecord*> required(requiredRef, kMemTempAlloc);
    for (const TypeRecord* requirement : required)
    {
        if (go.QueryComponentByType(requirement) != nullptr)
            continue;
        bool satisfied = false;
        for (const ClassToAdd& entry : visited)
            satisfied = satisfied || entry.type->IsDerivedFrom(requirement);
        if (satisfied)
            continue;
        if (!RequireConcrete(go, requirement, error) ||
            !CollectComponentsToAdd(go, requirement, nullptr, toAdd, visited, error))
            return false;
    }
    // Script components: without script classes there is no script check,
    // no only-one attribute and no script requirement to add.
    toAdd.push_back(ClassToAdd{type, scriptClass});
    return true;
}

Component* CreateComponent(GameObject& go, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    if (type == TypeOf<Transform>() && go.QueryTransform() != nullptr)
    {
        SetError(error, FormatString("Can't add a %s component because one is already added.", type->className));
        return nullptr;
    }
    Object* made = Object::Produce(TypeOf<Component>(), type, 0, go.GetMemoryLabel(), kCreateObjectDefault);
    if (made == nullptr)
    {
        SetError(error, FormatString("Failure to create component of type '%s' (0x%08X)", type->className,
                                     static_cast<uint32_t>(type->classID)));
        return nullptr;
    }
    Component* component = static_cast<Component*>(made);
    const int32_t id = component->GetInstanceID();
    if (type->IsDerivedFrom(TypeOf<Transform>()))
    {
        if (go.QueryTransform() != nullptr)
            go.ReplaceTransform(*static_cast<Transform*>(component));
        else
        {
            go.AddComponentAtFront(component);
            component->ResetToDefaults();
            component->ResetDependentDefaults();
        }
    }
    else
    {
        go.AddComponentInternal(component);
        // A script component takes its class before its defaults are set.
        if (scriptClass != nullptr && component->IsScriptBehaviour())
            static_cast<MonoBehaviour*>(component)->SetScriptClass(scriptClass);
        if (!IsAlive(component, id))
            return nullptr;
        component->ResetToDefaults();
        component->ResetDependentDefaults();
    }
    if (!IsAlive(component, id))
        return nullptr;
    MessageData data;
    data.type = TypeOf<Component>();
    data.data = component;
    go.SendMessageToComponents(kDidAddComponent, data);
    component->AfterLoad(kAfterLoadCreated);
    return IsAlive(component, id) ? component : nullptr;
}

// Pre-order: the game object, then its children's subtrees in child order.
void CollectHierarchy(GameObject& root, dynamic_array<GameObject*>& out)
{
    Transform* rootTransform = root.QueryTransform();
    if (rootTransform == nullptr)
    {
        out.push_back(&root);
        return;
    }
    // Children pushed in reverse so that they pop in child order.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(rootTransform);
    while (!pending.empty())
    {
        Transform* t = pending.back();
        pending.pop_back();
        if (GameObject* go = t->GetGameObjectPtr())
            out.push_back(go);
        for (size_t i = t->GetChildrenCount(); i-- > 0;)
            pending.push_back(&t->GetChild(i));
    }
}

GameObject* FindBusy(const dynamic_array<GameObject*>& hierarchy)
{
    for (GameObject* go : hierarchy)
        if ((go->GetActivationState() & kActivationBusyBits) != 0)
            return go;
    return nullptr;
}

void ForgetIfPersistent(Object& object)
{
    if (!object.IsPersistent())
        return;
    if (PersistentManager* persistent = GetPersistentManager())
        persistent->ForgetPersistentObject(object.GetInstanceID(), true);
}

void DestroyHierarchy(GameObject& root)
{
    dynamic_array<GameObject*> hierarchy(kMemTempAlloc);
    CollectHierarchy(root, hierarchy);
    // Any part being activated or deactivated: destroying the rest would
    // leave it with a freed parent or children under a running walk.
    if (GameObject* busy = FindBusy(hierarchy))
    {
        LOG_ERROR_OBJ(busy->GetInstanceID(), "%s", kBusyGameObjectMessage);
        return;
    }
    root.Deactivate(2);
    hierarchy.clear();
    CollectHierarchy(root, hierarchy);
    if (GameObject* busy = FindBusy(hierarchy))
    {
        LOG_ERROR_OBJ(busy->GetInstanceID(), "%s", kBusyGameObjectMessage);
        return;
    }
    int32_t count = 0;
    for (GameObject* go : hierarchy)
    {
        go->BeginDestroy();
        count += static_cast<int32_t>(go->GetComponentCount()) + 1;
    }
    Transform* transform = root.QueryTransform();
    if (transform != nullptr && transform->GetParent() != nullptr)
        transform->DetachForDestroy(true);

    DeleteBatch batch;
    BeginDeleteBatch(batch, count);
    auto add = [&](Object* object) {
        ForgetIfPersistent(*object);
        if (batch.filled == batch.capacity)
        {
            CommitDeleteBatch(batch);
            BeginDeleteBatch(batch, count);
        }
        batch.slots[batch.filled++] = object;
        --count;
    };
    for (size_t i = hierarchy.size(); i-- > 0;)
    {
        GameObject* go = hierarchy[i];
        for (size_t c = 0; c < go->GetComponentCount(); ++c)
            add(go->GetComponentAtIndex(c));
        add(go);
    }
    CommitDeleteBatch(batch);
}

void DestroyComponent(Component& component, bool skipDependencyCheck)
{
    const int32_t id = component.GetInstanceID();
    if (component.IsScriptBehaviour() && static_cast<MonoBehaviour&>(component).IsBeingDestroyed())
    {
        LOG_ERROR_OBJ(id, "%s", kMultipleDestroyMessage);
        return;
    }
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr)
    {
        component.BeforeDestroyComponent();
        if (IsAlive(&component, id))
            Object::DestroyAndFree(&component);
        return;
    }
    if (GetDisallowedCallFlags() & kDisallowImmediateDestroy)
    {
        LOG_ERROR_OBJ(id, "Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.");
        return;
    }
    if (go->IsDestroying())
    {
        LOG_ERROR_OBJ(id, "%s", kMultipleDestroyMessage);
        return;
    }
    if ((go->GetActivationState() & kActivationBusyBits) != 0)
    {
        LOG_ERROR_OBJ(go->GetInstanceID(), "Cannot destroy Component while GameObject is being activated or deactivated.");
        return;
    }
    if (!skipDependencyCheck)
    {
        core::string error;
        if (!CanRemoveComponent(component, &error))
        {
            LOG_ERROR_OBJ(id, "%s", error.c_str());
            return;
        }
    }
    if (component.Is<Transform>())
    {
        LOG_ERROR_OBJ(id, "Can't destroy %s component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                      component.GetClassName(), go->GetName(), component.GetClassName());
        return;
    }
    if (go->IsActiveInHierarchy())
    {
        component.Deactivate(1);
        if (!IsAlive(&component, id))
            return;
    }
    component.BeforeDestroyComponent();
    if (!IsAlive(&component, id))
        return;
    const int index = go->GetComponentIndex(&component);
    if (index < 0)
        LOG_ERROR_OBJ(id, "Component Removing internal failure");
    else
        go->RemoveComponentAtIndex(static_cast<size_t>(index));
    Object::DestroyAndFree(&component);
}

void DestroyGameObject(GameObject& go)
{
    const int32_t id = go.GetInstanceID();
    if (GetDisallowedCallFlags() & kDisallowImmediateDestroy)
    {
        LOG_ERROR_OBJ(id, "Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.");
        return;
    }
    if (go.IsDestroying())
    {
        LOG_ERROR_OBJ(id, "%s", kMultipleDestroyMessage);
        return;
    }
    if ((go.GetActivationState() & kActivationBusyBits) != 0)
    {
        LOG_ERROR_OBJ(id, "%s", kBusyGameObjectMessage);
        return;
    }
    Transform* transform = go.QueryTransform();
    Transform* parent = transform != nullptr ? transform->GetParent() : nullptr;
    GameObject* parentGo = parent != nullptr ? parent->GetGameObjectPtr() : nullptr;
    if (parentGo != nullptr &&
        (parentGo->GetActivationState() & (GameObject::kActivatingChildren | GameObject::kDeactivatingChildren)) != 0)
    {
        LOG_ERROR_OBJ(id, "Cannot destroy GameObject while it's parent is being activated or deactivated.");
        return;
    }
    DestroyHierarchy(go);
}

const TypeRecord* RegisteredClass(const char* name)
{
    const TypeRecord* type = TypeRegistry::Get()->FindByName(name);
    return type != nullptr && type->runtimeTypeIndex != kUndefinedRuntimeTypeIndex ? type : nullptr;
}

GameObject* NewGameObject(const char* name, bool hidden, uint32_t hideFlags, bool activate, const char* first, va_list rest)
{
    Object* made = Object::Produce(TypeOf<GameObject>(), TypeOf<GameObject>(), 0, kMemBaseObject, kCreateObjectDefault);
    if (made == nullptr)
        return nullptr;
    GameObject* go = static_cast<GameObject*>(made);
    go->ResetToDefaults();
    if (hidden)
        go->SetHideFlags(hideFlags);
    go->SetName(name);
    go->AfterLoad(kAfterLoadCreated);
    if (activate)
        go->Activate();
    AddComponentsByNameV(*go, first, rest);
    return go;
}
}

// --- adding and removing -------------------------------------------------------------

Component* AddComponent(GameObject& go, const TypeRecord* type, ScriptingClassPtr scriptClass, core::string* error)
{
    if (type == nullptr)
        return nullptr;
    ClassList toAdd(kMemTempAlloc);
    ClassList visited(kMemTempAlloc);
    if (!CollectComponentsToAdd(go, type, scriptClass, toAdd, visited, error) || toAdd.empty())
        return nullptr;
    Component* last = nullptr;
    for (const ClassToAdd& entry : toAdd)
    {
        core::string message;
        last = CreateComponent(go, entry.type, entry.scriptClass, error != nullptr ? &message : nullptr);
        if (error != nullptr)
            *error += message;
    }
    return last;
}

Component* AddComponentByName(GameObject& go, const char* name, core::string* error)
{
    static const char kPrefix[] = "BrumeEngine.";
    if (std::strncmp(name, kPrefix, sizeof(kPrefix) - 1) == 0)
        name += sizeof(kPrefix) - 1;
    if (const TypeRecord* type = RegisteredClass(name))
    {
        if (IsComponentClass(type))
            return AddComponent(go, type, nullptr, error);
        SetError(error, FormatString("Can't add component because '%s' is not derived from Component.", name));
        return nullptr;
    }
    if (ScriptingClassPtr scriptClass = FindScriptClassByName(name); scriptClass != nullptr)
        return AddComponent(go, RegisteredClass("MonoBehaviour"), scriptClass, error);
    SetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    return nullptr;
}

void AddComponentsByNameV(GameObject& go, const char* firstName, va_list rest)
{
    for (const char* name = firstName; name != nullptr; name = va_arg(rest, const char*))
    {
        core::string error;
        if (AddComponentByName(go, name, &error) == nullptr && !error.empty())
            LOG_ERROR_OBJ(go.GetInstanceID(), "%s", error.c_str());
    }
}

void AddComponentsByName(GameObject& go, const char* firstName, ...)
{
    va_list rest;
    va_start(rest, firstName);
    AddComponentsByNameV(go, firstName, rest);
    va_end(rest);
}

bool CanRemoveComponent(Component& component, core::string* error)
{
    GameObject* go = component.GetGameObjectPtr();
    if (go == nullptr || go->GetComponentIndex(&component) < 0)
        return false;
    const TypeRecord* type = component.GetTypeRecord();
    if (type == TypeOf<Transform>())
    {
        SetError(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                                     go->GetName()));
        return false;
    }
    const bool removingTransform = component.Is<Transform>();
    const ScriptingClassPtr scriptClass = GetScriptClassOfComponent(component);
    core::string dependents;
    bool dependency = false;
    int sameKind = 0;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* other = go->GetComponentAtIndex(i);
        for (const TypeRecord* requirement : GetRequiredComponents(other->GetTypeRecord()))
        {
            if (!component.IsDerivedFrom(requirement))
                continue;
            // A transform always remains.
            if (removingTransform && requirement == TypeOf<Transform>())
                continue;
            if (dependency)
                dependents += ", ";
            dependents += other->GetClassName();
            dependency = true;
        }
        const bool kind = scriptClass != nullptr ? GetScriptClassOfComponent(*other) == scriptClass
                                                 : other->GetTypeRecord() == type;
        sameKind += kind ? 1 : 0;
    }
    if (dependency && sameKind < 2)
    {
        core::string description = scriptClass != nullptr
                                       ? FormatString("%s (Script)", GetScriptClassFullName(scriptClass).c_str())
                                       : core::string(component.GetClassName());
        SetError(error, FormatString("Can't remove %s because %s depends on it", description.c_str(), dependents.c_str()));
        return false;
    }
    SetError(error, core::string());
    return true;
}

// --- destruction ------------------------------------------------------------------------

void DestroyObjectImmediate(Object* object, bool skipDependencyCheck)
{
    if (object == nullptr)
        return;
    if (object->Is<Component>())
        return DestroyComponent(*static_cast<Component*>(object), skipDependencyCheck);
    if (object->Is<GameObject>())
        return DestroyGameObject(*static_cast<GameObject*>(object));
    IAssetBundle* bundles = ModuleInterfaces::GetAssetBundle();
    if (bundles != nullptr && bundles->IsAssetBundleClass(object->GetTypeRecord()))
    {
        LOG_ERROR_OBJ(object->GetInstanceID(), "Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.");
        return;
    }
    Object::DestroyAndFree(object);
}

bool CheckDestroyAllowed(Object& object)
{
    if ((object.GetFlagsWord() & kNotDestroyableBit) == 0)
        return true;
    LOG_ERROR_OBJ(object.GetInstanceID(), "Destroying object \"%s\" is not allowed at this time.", object.GetName());
    return false;
}

// --- creation -------------------------------------------------------------------------

GameObject* CreateGameObjectWithComponents(const char* name, ...)
{
    va_list rest;
    va_start(rest, name);
    const char* first = va_arg(rest, const char*);
    GameObject* go = NewGameObject(name, false, 0, true, first, rest);
    va_end(rest);
    return go;
}

GameObject* CreateGameObjectWithComponentsHidden(const char* name, bool activate, uint32_t hideFlags, ...)
{
    va_list rest;
    va_start(rest, hideFlags);
    const char* first = va_arg(rest, const char*);
    GameObject* go = NewGameObject(name, true, hideFlags, activate, first, rest);
    va_end(rest);
    return go;
}

GameObject* CreatePrimitive(int32_t type)
{
    struct Primitive
    {
        const char* name;
        const char* collider;
        const char* mesh;
    };
    static const Primitive kPrimitives[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx"},  {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
        {"Plane", "MeshCollider", "New-Plane.fbx"},      {"Quad", "MeshCollider", "Quad.fbx"},
    };
    if (type < 0 || type >= static_cast<int32_t>(std::size(kPrimitives)))
        return nullptr;
    const Primitive& p = kPrimitives[type];
    GameObject* go = CreateGameObjectWithComponents(p.name, "MeshFilter", p.collider, "MeshRenderer", nullptr);
    if (go == nullptr)
        return nullptr;
    Object* mesh = GetBuiltinResourceManager().GetResource(TypeOf<Mesh>(), p.mesh);
    const TypeRecord* meshFilterType = RegisteredClass("MeshFilter");
    if (Component* meshFilter = meshFilterType != nullptr ? go->QueryComponentByType(meshFilterType) : nullptr)
        MeshFilterSetSharedMesh(*meshFilter, mesh);
    const TypeRecord* colliderType = RegisteredClass(p.collider);
    if (Component* collider = colliderType != nullptr ? go->QueryComponentByType(colliderType) : nullptr)
    {
        if (type == kPrimitiveCapsule || type == kPrimitiveCylinder)
        {
            if (IPhysics* physics = ModuleInterfaces::GetPhysics())
                physics->SetCapsuleColliderHeight(*collider, 2.0f);
        }
        else if (type != kPrimitiveSphere)
        {
            // Takes its size or mesh from the mesh just set.
            collider->ResetToDefaults();
            collider->ResetDependentDefaults();
            collider->AfterLoad(kAfterLoadDefault);
        }
    }
    const TypeRecord* rendererType = RegisteredClass("MeshRenderer");
    if (Component* renderer = rendererType != nullptr ? go->QueryComponentByType(rendererType) : nullptr)
        RendererSetMaterial(*renderer, 0, reinterpret_cast<Object*>(GetDefaultMaterial()));
    return go;
}

// --- queries --------------------------------------------------------------------------

void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllObjectIdsOfType(TypeOf<GameObject>(), ids);
    ObjectRegistry* registry = ObjectRegistry::Get();
    for (int32_t id : ids)
    {
        Object* found = registry->Find(id);
        if (found == nullptr)
            continue;
        GameObject* go = static_cast<GameObject*>(found);
        if (go->IsActiveInHierarchy())
            go->SendMessageToComponents(message, data);
    }
}

void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out)
{
    ActiveListLink* sentinel = GameObject::GetActiveTaggedList();
    if (sentinel == nullptr || sentinel->next == nullptr)
        return;
    for (ActiveListLink* link = sentinel->next; link != sentinel; link = link->next)
    {
        GameObject* go = GameObject::FromActiveLink(link);
        if (go->GetTag() == tag)
            out.push_back(go);
    }
}

Component* FindMainCamera()
{
    const TypeRecord* cameraType = RegisteredClass("Camera");
    if (cameraType == nullptr)
        return nullptr;
    dynamic_array<GameObject*> tagged(kMemTempAlloc);
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* go : tagged)
    {
        Component* camera = go->QueryComponentByType(cameraType);
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

Component* GetComponentWithScriptClass(GameObject& go, const TypeRecord* type, ScriptingObjectPtr scriptObject)
{
    if (type->classID != kMonoBehaviourClassId)
        return go.QueryComponentByType(type);
    // Script components are matched by the class of the scripting object.
    ScriptingClassPtr wanted = ScriptingObjectGetClass(scriptObject);
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* component = go.GetComponentAtIndex(i);
        ScriptingClassPtr own = GetScriptClassOfComponent(*component);
        if (own != nullptr && wanted != nullptr && ScriptingClassIsSubclassOf(own, wanted))
            return component;
    }
    return nullptr;
}

void GetComponentsInHierarchy(GameObject& go, bool includeInactive, const TypeRecord* type, dynamic_array<Component*>& out)
{
    dynamic_array<GameObject*> hierarchy(kMemTempAlloc);
    CollectHierarchy(go, hierarchy);
    for (GameObject* each : hierarchy)
    {
        if (!includeInactive && !each->IsActiveInHierarchy())
            continue;
        for (size_t i = 0; i < each->GetComponentCount(); ++i)
        {
            Component* component = each->GetComponentAtIndex(i);
            if (component->IsDerivedFrom(type))
                out.push_back(component);
        }
    }
}

void GetAllComponentsInHierarchy(GameObject& go, const TypeRecord* type, dynamic_array<Component*>& out)
{
    GetComponentsInHierarchy(go, true, type, out);
}

Component* GetComponentInParent(GameObject& go, const TypeRecord* type)
{
    if (Component* found = go.QueryComponentByType(type))
        return found;
    Transform* transform = go.QueryTransform();
    for (Transform* t = transform != nullptr ? transform->GetParent() : nullptr; t != nullptr; t = t->GetParent())
        if (GameObject* ancestor = t->GetGameObjectPtr())
            if (Component* found = ancestor->QueryComponentByType(type))
                return found;
    return nullptr;
}

Transform* GetTransformOf(Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (object->Is<Component>())
    {
        GameObject* go = static_cast<Component*>(object)->GetGameObjectPtr();
        return go != nullptr ? go->QueryTransform() : nullptr;
    }
    if (object->Is<GameObject>())
        return static_cast<GameObject*>(object)->QueryTransform();
    return nullptr;
}

// --- text -----------------------------------------------------------------------------

core::string ObjectToString(Object* object)
{
    if (object == nullptr)
        return core::string("null");
    if (ScriptingClassPtr scriptClass = GetScriptClassOfComponent(*object))
        return FormatString("%s (%s)", object->GetName(), GetScriptClassFullName(scriptClass).c_str());
    return FormatString("%s (BrumeEngine.%s)", object->GetName(), object->GetClassName());
}

core::string GetHierarchyPath(Object* object)
{
    Transform* transform = GetTransformOf(object);
    if (transform == nullptr)
        return core::string();
    dynamic_array<const char*> names(kMemTempAlloc);
    for (Transform* t = transform; t != nullptr; t = t->GetParent())
        names.push_back(t->GetName());
    core::string path;
    for (size_t i = names.size(); i-- > 0;)
    {
        path += names[i];
        if (i != 0)
            path += "/";
    }
    return path;
}

core::string GetSceneHierarchyPathText(Object* object)
{
    core::string path = GetHierarchyPath(object);
    if (path.empty())
        return path;
    return FormatString("Scene hierarchy path \"%s\"", path.c_str());
}
