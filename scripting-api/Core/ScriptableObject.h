#pragma once
// Scriptable objects, the coroutine entry points the engine calls by name,
// the marker attributes and the first fields the engine reads of the yield
// instructions.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/YieldInstructions.h"

namespace BrumeEngine
{
// An engine object without a game object; its native twin is a script
// component.
class ScriptableObject : public Object
{
    BRUME_SCRIPT_CLASS(ScriptableObject, Object)
public:
    // The scripting constructor (".ctor"): asks the engine for the native
    // twin unless the object is bound already.
    void ctor();
    // A new instance with its native twin, awake and enabled; null for a
    // null type.
    static ScriptableObject* CreateInstance(sys::TypeObject* type);
    template <class T>
    static T* CreateInstance()
    {
        return sys::Cast<T>(CreateInstance(sys::TypeObject::For(T::StaticClass())));
    }
};
static_assert(sizeof(ScriptableObject) == sizeof(Object), "engine wrappers add no field");

// Entry points the engine calls by name.
class SetupCoroutine : public sys::Object
{
    BRUME_SCRIPT_CLASS(SetupCoroutine, sys::Object)
public:
    // ArgumentException for a zero address, before touching the enumerator;
    // NullReferenceException for a null enumerator. Writes MoveNext's result
    // as one byte.
    static void InvokeMoveNext(sys::Object* enumerator, intptr_t returnValueAddress);
    // The instance method of that name (any access, bases searched) taking
    // the argument, or none without one; MissingMethodException otherwise.
    static sys::Object* InvokeMember(sys::Object* behaviour, sys::String* name, sys::Object* variable);
};

class SerializeField : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(SerializeField, sys::Attribute)
};

// Serializable classes implementing it are called around the transfer of
// their fields.
class ISerializationCallbackReceiver : public sys::Object
{
    BRUME_SCRIPT_CLASS(ISerializationCallbackReceiver, sys::Object)
};

class FormerlySerializedAsAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(FormerlySerializedAsAttribute, sys::Attribute)
public:
    explicit FormerlySerializedAsAttribute(sys::String* oldName) : m_oldName(oldName) {}
    FormerlySerializedAsAttribute() = default;
    sys::Ref<sys::String> m_oldName;
};

class RequireComponent : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(RequireComponent, sys::Attribute)
public:
    RequireComponent() = default;
    explicit RequireComponent(sys::TypeObject* type, sys::TypeObject* type2 = nullptr, sys::TypeObject* type3 = nullptr)
        : m_Type0(type), m_Type1(type2), m_Type2(type3)
    {
    }
    sys::Ref<sys::TypeObject> m_Type0;
    sys::Ref<sys::TypeObject> m_Type1;
    sys::Ref<sys::TypeObject> m_Type2;
};

// Marks selectable UI controls and scroll views; no run-time effect.
class SelectionBaseAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(SelectionBaseAttribute, sys::Attribute)
};

// Where a binding class used to live; no run-time effect.
class MovedFromAttribute : public sys::Attribute
{
    BRUME_SCRIPT_CLASS(MovedFromAttribute, sys::Attribute)
public:
    MovedFromAttribute() = default;
    explicit MovedFromAttribute(sys::String* sourceNamespace, bool isInDifferentAssembly = false)
        : m_SourceNamespace(sourceNamespace), m_IsInDifferentAssembly(isInDifferentAssembly)
    {
    }
    void set_SourceNamespace(sys::String* value) { m_SourceNamespace = value; }
    void set_IsInDifferentAssembly(bool value) { m_IsInDifferentAssembly = value; }
    sys::Ref<sys::String> m_SourceNamespace;
    bool m_IsInDifferentAssembly = false;
};
} // namespace BrumeEngine
