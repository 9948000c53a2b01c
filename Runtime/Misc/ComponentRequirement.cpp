#include "Runtime/Misc/ComponentRequirement.h"

#include <algorithm>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
struct NamePair
{
    const char* dependent;
    const char* other;
};

const NamePair kRequired[] = {
    {"BillboardRenderer", "Transform"}, {"Camera", "Transform"},        {"Light", "Transform"},
    {"FlareLayer", "Camera"},           {"TrailRenderer", "Transform"}, {"LineRenderer", "Transform"},
    {"Renderer", "Transform"},          {"MeshFilter", "Transform"},    {"Halo", "Transform"},
    {"SkinnedMeshRenderer", "Transform"}, {"MeshRenderer", "Transform"}, {"GUIElement", "Transform"},
    {"GUITexture", "Transform"},        {"GUILayer", "Camera"},         {"SpriteRenderer", "Transform"},
    {"SortingGroup", "Transform"},
};

const NamePair kConflicts[] = {
    {"TextMesh", "MeshFilter"},
    {"MeshFilter", "TextMesh"}, {"MeshFilter", "SpriteRenderer"},
    {"MeshRenderer", "SpriteRenderer"},
    {"SpriteRenderer", "MeshFilter"}, {"SpriteRenderer", "MeshRenderer"},
    {"Rigidbody", "Rigidbody2D"}, {"Rigidbody", "Collider2D"}, {"Rigidbody", "Joint2D"},
    {"Collider", "Rigidbody2D"}, {"Collider", "Collider2D"}, {"Collider", "Joint2D"},
    {"Joint", "Rigidbody2D"}, {"Joint", "Collider2D"}, {"Joint", "Joint2D"},
    {"ConstantForce", "Rigidbody2D"}, {"ConstantForce", "Collider2D"}, {"ConstantForce", "Joint2D"},
    {"Rigidbody2D", "Rigidbody"}, {"Rigidbody2D", "Collider"}, {"Rigidbody2D", "Joint"}, {"Rigidbody2D", "ConstantForce"},
    {"Collider2D", "Rigidbody"}, {"Collider2D", "Collider"}, {"Collider2D", "Joint"}, {"Collider2D", "ConstantForce"},
    {"Joint2D", "Rigidbody"}, {"Joint2D", "Collider"}, {"Joint2D", "Joint"}, {"Joint2D", "ConstantForce"},
    {"PhysicsUpdateBehaviour2D", "Rigidbody"}, {"PhysicsUpdateBehaviour2D", "Collider"}, {"PhysicsUpdateBehaviour2D", "Joint"},
    // A game object holds at most one effector.
    {"Effector2D", "Rigidbody"}, {"Effector2D", "Collider"}, {"Effector2D", "Effector2D"},
    {"MeshFilter", "TilemapRenderer"}, {"MeshRenderer", "TilemapRenderer"}, {"SpriteRenderer", "TilemapRenderer"},
    {"TilemapRenderer", "MeshFilter"}, {"TilemapRenderer", "MeshRenderer"}, {"TilemapRenderer", "SpriteRenderer"},
};

const char* const kAllowMultiple[] = {
    "SpringJoint2D", "DistanceJoint2D", "FixedJoint2D", "FrictionJoint2D", "HingeJoint2D", "RelativeJoint2D",
    "TargetJoint2D", "SliderJoint2D", "WheelJoint2D", "ConstantForce2D", "HingeJoint", "FixedJoint",
    "CharacterJoint", "ConfigurableJoint", "SpringJoint", "AudioSource", "VideoPlayer", "OffMeshLink", "Skybox",
    "MonoBehaviour", "BoxCollider", "SphereCollider", "CapsuleCollider", "MeshCollider", "CircleCollider2D",
    "BoxCollider2D", "EdgeCollider2D", "PolygonCollider2D", "CapsuleCollider2D",
};

typedef std::map<const TypeRecord*, TypeRecordList> RelationMap;

struct ComponentRelations
{
    RelationMap required;
    RelationMap conflicting;
    TypeRecordList allowMultiple{kMemBaseObject};
    bool built = false;
};

ComponentRelations* g_Relations = nullptr;

void CreateRelations(void*)
{
    if (g_Relations == nullptr)
        g_Relations = BRUME_NEW(ComponentRelations, kMemBaseObject)();
}

void DestroyRelations(void*)
{
    BRUME_DELETE(g_Relations, kMemBaseObject);
    g_Relations = nullptr;
}

RuntimeInitCallbacks::StaticRegistration g_RelationCallbacks(CreateRelations, DestroyRelations, 0);

void InsertSorted(TypeRecordList& list, const TypeRecord* type)
{
    auto at = std::lower_bound(list.begin(), list.end(), type);
    if (at == list.end() || *at != type)
        list.insert(at, type);
}

TypeRecordList& EntryOf(RelationMap& map, const TypeRecord* type)
{
    auto it = map.find(type);
    if (it == map.end())
        it = map.emplace(type, TypeRecordList(kMemBaseObject)).first;
    return it->second;
}

const TypeRecord* RegisteredByName(const TypeRegistry& registry, const char* name)
{
    const TypeRecord* type = registry.FindByName(name);
    return type != nullptr && type->runtimeTypeIndex != kUndefinedRuntimeTypeIndex ? type : nullptr;
}

void EnterRelations(const TypeRegistry& registry, RelationMap& map, const NamePair* pairs, size_t count)
{
    dynamic_array<const TypeRecord*> derived(kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        const TypeRecord* type = RegisteredByName(registry, pairs[i].dependent);
        const TypeRecord* other = RegisteredByName(registry, pairs[i].other);
        if (type == nullptr || other == nullptr)
            continue;
        derived.clear();
        registry.FindAllDerivedClasses(type, derived, false);
        for (const TypeRecord* subclass : derived)
            InsertSorted(EntryOf(map, subclass), other);
        InsertSorted(EntryOf(map, type), other);
    }
}

ComponentRelations& Relations()
{
    if (g_Relations == nullptr)
        CreateRelations(nullptr);
    ComponentRelations& relations = *g_Relations;
    if (relations.built)
        return relations;
    relations.built = true;
    relations.required.clear();
    relations.conflicting.clear();
    relations.allowMultiple.clear();
    const TypeRegistry* registry = TypeRegistry::Get();
    if (registry == nullptr)
        return relations;
    EnterRelations(*registry, relations.required, kRequired, std::size(kRequired));
    EnterRelations(*registry, relations.conflicting, kConflicts, std::size(kConflicts));
    for (const char* name : kAllowMultiple)
        if (const TypeRecord* type = registry->FindByName(name))
            InsertSorted(relations.allowMultiple, type);
    return relations;
}
}

const TypeRecordList& GetRequiredComponents(const TypeRecord* type)
{
    return EntryOf(Relations().required, type);
}

const TypeRecordList& GetConflictingComponents(const TypeRecord* type)
{
    return EntryOf(Relations().conflicting, type);
}

bool AllowsMultipleComponents(const TypeRecord* type)
{
    const TypeRecordList& list = Relations().allowMultiple;
    return std::binary_search(list.begin(), list.end(), type);
}
