#pragma once
// Shared by the transform tests: the engine core brought up once, game
// objects with transforms, a component type with its own change system, and
// a recording hierarchy-change system.
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

// A component whose type the tests register change systems for.
class TransformTestComponent : public Brume::Component
{
public:
    using Brume::Component::Component;
    BRUME_DECLARE_OBJECT_CLASS
};

// Creates and registers a run-time object of class T.
template<typename T>
T* NewObject()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// A game object with a Transform (or RectTransform) under `parent`, local
// values kept; active when asked.
GameObject* MakeObject(const char* name, GameObject* parent = nullptr, bool active = true, bool rect = false);
Transform* MakeTransform(const char* name, Transform* parent = nullptr, bool rect = false);
// Destroys the object, its components and its whole subtree.
void DestroyObject(GameObject* go);
void DestroyTree(Transform* root);

// Every message the transform tests listen to, as "object:Message".
std::vector<std::string>& TransformMessageLog();

// Walks deepChildCount slots from each transform's slot and checks that they
// are exactly its subtree in children order, that parent slots and owners
// match the object links and that the root is in slot 0. Returns "" or the
// first mismatch.
std::string CheckHierarchyInvariants(Transform& root);

// Object links set the way a loader sets them, without records or repairs.
struct TransformTestAccess
{
    static void SetFather(Transform& t, Transform* father) { t.m_Father = father; }
    static dynamic_array<Transform*>& Children(Transform& t) { return t.m_Children; }
};
