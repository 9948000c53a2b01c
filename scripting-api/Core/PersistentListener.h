#pragma once
// Persistent listeners: the records an engine event carries in serialized
// data (target, method name, how the argument is supplied) and their binding
// into listener calls on the first invoke after a load. The records are read
// by the script-field serialization (serializable classes of the core module).
#include <cstdint>
#include <string>

#include "platform/scripting-runtime/ScriptClass.h"
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"

namespace BrumeEngine
{
class Object;
}

namespace BrumeEngine::Events
{
class BrumeEventBase;
class ListenerCallBase;
class ListenerCallList;

enum ListenerMode : int32_t
{
    kListenerEventSignature = 0,
    kListenerNoArgument = 1,
    kListenerObjectArgument = 2,
    kListenerIntArgument = 3,
    kListenerFloatArgument = 4,
    kListenerStringArgument = 5,
    kListenerBoolArgument = 6,
};

enum ListenerCallState : int32_t
{
    kListenerCallDisabled = 0,
    kListenerCallRuntimeEnabled = 2,
};

class ListenerArguments : public sys::Object
{
    BRUME_SCRIPT_CLASS(ListenerArguments, sys::Object)
public:
    sys::Ref<BrumeEngine::Object> m_ObjectArgument;
    sys::Ref<sys::String> m_ObjectArgumentAssemblyTypeName;
    int32_t m_IntArgument = 0;
    float m_FloatArgument = 0;
    sys::Ref<sys::String> m_StringArgument;
    bool m_BoolArgument = false;

    BrumeEngine::Object* get_objectArgument() const { return m_ObjectArgument.Get(); }
    sys::String* get_objectArgumentTypeName() const { return m_ObjectArgumentAssemblyTypeName.Get(); }
    int32_t get_intArgument() const { return m_IntArgument; }
    float get_floatArgument() const { return m_FloatArgument; }
    sys::String* get_stringArgument() const { return m_StringArgument.Get(); }
    bool get_boolArgument() const { return m_BoolArgument; }

    // Drops the version, culture and key parts of the type name; a name of
    // an engine module assembly is made to name the engine assembly.
    void TrimTypeName();
    void BeforeSerialize() { TrimTypeName(); }
    void AfterDeserialize() { TrimTypeName(); }
};

// The type name as ListenerArguments::TrimTypeName leaves it.
std::string TrimAssemblyQualifiedName(std::string name);
// The class a stored type name names, or null: a name without assembly part
// is first looked up in the core module, then as stored.
sys::ScriptClass* ResolveStoredTypeName(sys::String* name);
// The class of the stored object argument's type name, or the engine object
// class when there is none or it names nothing.
sys::ScriptClass* ObjectArgumentClass(const ListenerArguments* arguments);
// "Ns.Outer+Inner, Assembly, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null".
std::string AssemblyQualifiedName(const sys::ScriptClass* klass);

class PersistentListener : public sys::Object
{
    BRUME_SCRIPT_CLASS(PersistentListener, sys::Object)
public:
    PersistentListener();

    sys::Ref<BrumeEngine::Object> m_Target;
    sys::Ref<sys::String> m_MethodName;
    int32_t m_Mode = kListenerEventSignature;
    sys::Ref<ListenerArguments> m_Arguments;
    int32_t m_CallState = kListenerCallRuntimeEnabled;

    BrumeEngine::Object* get_target() const { return m_Target.Get(); }
    sys::String* get_methodName() const { return m_MethodName.Get(); }
    int32_t get_mode() const { return m_Mode; }
    ListenerArguments* get_arguments() const { return m_Arguments.Get(); }

    // A live target and a method name.
    bool IsBindable() const;
    sys::Ref<ListenerCallBase> CreateCall(BrumeEventBase* event);
    // A fixed-argument call over the stored object; an object the parameter
    // type does not accept (live or destroyed) is passed as null.
    static sys::Ref<ListenerCallBase> CreateObjectArgumentCall(sys::Object* target, sys::ScriptMethod* method,
                                                               ListenerArguments* arguments);
};

class PersistentListenerGroup : public sys::Object
{
    BRUME_SCRIPT_CLASS(PersistentListenerGroup, sys::Object)
public:
    PersistentListenerGroup();

    // List of PersistentListener.
    sys::Ref<sys::List> m_Calls;

    int32_t get_Count() const;
    // ArgumentOutOfRangeException outside the list.
    PersistentListener* GetAt(int32_t index) const;
    void Add(PersistentListener* listener);
    // Adds the call of every bindable record, in order. When a step raises,
    // the calls this pass added are dropped before the exception leaves, so
    // the next pass does not add them twice.
    void BindAll(ListenerCallList& calls, BrumeEventBase* event);
};
} // namespace BrumeEngine::Events
