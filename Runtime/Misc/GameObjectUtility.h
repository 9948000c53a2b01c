#pragma once
// Adding components under the engine's rules (concrete component classes,
// no conflicts, single instances, required components first), removing and
// destroying objects at once (with their refusals), creating game objects
// with components and primitives, and the game-object queries shared by
// engine modules and script bindings.
#include <cstdarg>
#include <cstdint>

#include "Runtime/Containers/ContainersFwd.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class GameObject;
class Object;
class Transform;
class MessageIdentifier;
struct MessageData;
struct TypeRecord;
namespace Brume
{
class Component;
}

// --- adding and removing -------------------------------------------------------------

// Adds the class (after every class it requires that is missing) and returns
// the requested component; null when refused, with the reason in `error`
// when one is supplied.
Brume::Component* AddComponent(GameObject& go, const TypeRecord* type, ScriptingClassPtr scriptClass,
                               core::string* error);
// A leading "BrumeEngine." is dropped; a native component class first, then
// a script class of that name.
Brume::Component* AddComponentByName(GameObject& go, const char* name, core::string* error);
// Names end with null; each failure is logged and the others still added.
void AddComponentsByName(GameObject& go, const char* firstName, ...);
void AddComponentsByNameV(GameObject& go, const char* firstName, va_list rest);
// False, with the reason in `error`, when another component requires it.
bool CanRemoveComponent(Brume::Component& component, core::string* error);

// --- destruction ------------------------------------------------------------------------

// A game object goes with its whole hierarchy in one deletion batch,
// children first, after being deactivated; only its own transform is
// detached from its parent. Refusals are logged; they change nothing.
void DestroyObjectImmediate(Object* object, bool skipDependencyCheck = false);
// False (logged) for an object flagged as not destroyable.
bool CheckDestroyAllowed(Object& object);

// --- creation -------------------------------------------------------------------------

// Component names end with null. Created active.
GameObject* CreateGameObjectWithComponents(const char* name, ...);
GameObject* CreateGameObjectWithComponentsHidden(const char* name, bool activate, uint32_t hideFlags, ...);

enum PrimitiveType : int32_t
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};
// Null, and nothing created, for an unknown type.
GameObject* CreatePrimitive(int32_t type);

// --- queries --------------------------------------------------------------------------

// To every live game object active in the hierarchy.
void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);
// Active tagged game objects of the tag, in the active list's order.
void FindGameObjectsWithTag(uint32_t tag, dynamic_array<GameObject*>& out);
// The camera component of the first "MainCamera"-tagged game object whose
// camera is enabled.
Brume::Component* FindMainCamera();
Brume::Component* GetComponentWithScriptClass(GameObject& go, const TypeRecord* type, ScriptingObjectPtr scriptObject);
// The game object, then its children's subtrees in child order.
void GetComponentsInHierarchy(GameObject& go, bool includeInactive, const TypeRecord* type,
                              dynamic_array<Brume::Component*>& out);
void GetAllComponentsInHierarchy(GameObject& go, const TypeRecord* type, dynamic_array<Brume::Component*>& out);
// On the game object or its nearest ancestor that has one.
Brume::Component* GetComponentInParent(GameObject& go, const TypeRecord* type);
Transform* GetTransformOf(Object* object);

// --- text -----------------------------------------------------------------------------

// "name (BrumeEngine.Class)", or "null".
core::string ObjectToString(Object* object);
// "Root/Child/Leaf" for a game object or component; empty otherwise.
core::string GetHierarchyPath(Object* object);
// Scene hierarchy path "Root/Child", or empty.
core::string GetSceneHierarchyPathText(Object* object);
