#pragma once
// Engine events (namespace BrumeEngine.Events): listener calls, the per-event
// call list and the events of none to four arguments. Persistent calls run
// before runtime calls, each kind in the order added. An invoke walks its
// execution list by index, re-reading the count, and holds each call while it
// runs: a listener may add, remove or re-invoke without leaving the walk on
// freed memory; what it adds runs from the next invoke on.
#include <atomic>
#include <initializer_list>
#include <span>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/DelegateHelpers.h"
#include "scripting-api/Core/ListenerActions.h"

namespace BrumeEngine::Events
{
// Identifies the argument list of a call, so that an event recognises its own
// kind of call (subclasses included) without a dynamic cast.
template <class... Ts>
struct CallSignature
{
    static inline const char tag = 0;
};

class PersistentListener;
class PersistentListenerGroup;

namespace detail
{
// ArgumentException unless the method takes exactly these arguments: a value
// type its own class, a reference a class it accepts. A call never hands a
// method arguments it cannot read.
void CheckListenerMethod(const sys::ScriptMethod* method, std::span<sys::ScriptClass* const> arguments);
// The action of a listener call: the method bound to the target.
sys::Ref<sys::Delegate> NewListenerAction(sys::Object* target, sys::ScriptMethod* method);
} // namespace detail

class ListenerCallBase : public sys::Object
{
    BRUME_SCRIPT_CLASS(ListenerCallBase, sys::Object)
public:
    ListenerCallBase() = default;
    // ArgumentNullException for an absent target or method.
    ListenerCallBase(sys::Object* target, sys::ScriptMethod* method);

    virtual void InvokeArgs(sys::Array* arguments) = 0;
    virtual bool MatchesTarget(sys::Object* target, sys::ScriptMethod* method) = 0;
    virtual const void* Signature() const = 0;

    // NullReferenceException for an absent action. False only while the
    // action's target is an engine object whose native object is gone.
    static bool CanInvoke(sys::Delegate* action);
};

// The action field of a call: combined and removed lock-free; invokes read
// it once per step.
class ListenerActionField : public sys::EventField
{
public:
    // NullReferenceException without an action.
    bool Matches(sys::Object* target, sys::ScriptMethod* method) const;
};

// A listener without parameters; it hears events of every arity.
class ListenerCall : public ListenerCallBase
{
    BRUME_SCRIPT_CLASS(ListenerCall, ListenerCallBase)
public:
    ListenerCall() = default;
    explicit ListenerCall(sys::Delegate* action) { m_Action.Add(action); }
    ListenerCall(sys::Object* target, sys::ScriptMethod* method);

    void AddAction(sys::Delegate* action) { m_Action.Add(action); }
    void RemoveAction(sys::Delegate* action) { m_Action.Remove(action); }
    void Invoke();
    // The array is not examined.
    void InvokeArgs(sys::Array*) override { Invoke(); }
    bool MatchesTarget(sys::Object* target, sys::ScriptMethod* method) override { return m_Action.Matches(target, method); }
    const void* Signature() const override { return &CallSignature<>::tag; }
    sys::Delegate* GetAction() const { return m_Action.Get(); }

private:
    ListenerActionField m_Action;
};

namespace detail
{
// The scripting class an argument of type T must have.
template <class T>
sys::ScriptClass* ArgumentClass()
{
    if constexpr (std::is_pointer_v<T>)
        return std::remove_pointer_t<T>::StaticClass();
    else
        return sys::ValueClass<T>::Get();
}
template <class T>
sys::Object* BoxArgument(const T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return value;
    else
        return sys::Box(value);
}
// A non-null element that is not a T: ArgumentException.
void CheckArgType(sys::Object* element, sys::ScriptClass* klass);
[[noreturn]] void RaiseWrongArgumentCount();
// Class check of a reference element (null passes), or unboxing of a value
// (null: NullReferenceException; another type: InvalidCastException).
template <class T>
T ConvertArgument(sys::Object* element)
{
    if constexpr (std::is_pointer_v<T>)
    {
        if (element != nullptr && !element->IsInstanceOf(ArgumentClass<T>()))
            sys::RaiseNew("System", "InvalidCastException", "Specified cast is not valid.");
        return static_cast<T>(element);
    }
    else
    {
        if (element == nullptr)
            sys::ThrowNullReference();
        if (element->GetClass() != ArgumentClass<T>())
            sys::RaiseNew("System", "InvalidCastException", "Specified cast is not valid.");
        return *static_cast<const T*>(sys::Unbox(element));
    }
}
} // namespace detail

// Listener calls of one to four arguments (ListenerCall1 .. ListenerCall4).
// Reference arguments are pointers to scripting classes; the event of
// sys::Object* is the one shared by every class.
template <class... Ts>
class ListenerCallOf : public ListenerCallBase
{
public:
    ListenerCallOf() = default;
    explicit ListenerCallOf(sys::Delegate* action) { m_Action.Add(action); }
    ListenerCallOf(sys::Object* target, sys::ScriptMethod* method)
        : ListenerCallOf(target, method, {detail::ArgumentClass<Ts>()...})
    {
    }
    // Reference arguments over sys::Object*: the class the method's
    // parameter is meant for.
    ListenerCallOf(sys::Object* target, sys::ScriptMethod* method, std::initializer_list<sys::ScriptClass*> classes)
        : ListenerCallBase(target, method)
    {
        detail::CheckListenerMethod(method, std::span<sys::ScriptClass* const>(classes.begin(), classes.size()));
        m_Action.Add(detail::NewListenerAction(target, method).Get());
    }

    void AddAction(sys::Delegate* action) { m_Action.Add(action); }
    void RemoveAction(sys::Delegate* action) { m_Action.Remove(action); }

    // Typed invoke: nothing boxed, nothing allocated.
    virtual void Invoke(Ts... args)
    {
        sys::Delegate* action = m_Action.Get();
        if (CanInvoke(action))
            InvokeListener(action, args...);
    }

    void InvokeArgs(sys::Array* arguments) override
    {
        if (arguments == nullptr)
            sys::ThrowNullReference();
        if (arguments->Length() != sizeof...(Ts))
            detail::RaiseWrongArgumentCount();
        uintptr_t index = 0;
        (detail::CheckArgType(arguments->GetRef(index++), detail::ArgumentClass<Ts>()), ...);
        sys::Delegate* action = m_Action.Get();
        if (!CanInvoke(action))
            return;
        InvokeConverted(arguments, std::index_sequence_for<Ts...>());
    }
    bool MatchesTarget(sys::Object* target, sys::ScriptMethod* method) override { return m_Action.Matches(target, method); }
    const void* Signature() const override { return &CallSignature<Ts...>::tag; }
    sys::Delegate* GetAction() const { return m_Action.Get(); }

private:
    template <size_t... I>
    void InvokeConverted(sys::Array* arguments, std::index_sequence<I...>)
    {
        // Converted in order, before the call.
        std::tuple<Ts...> converted{detail::ConvertArgument<Ts>(arguments->GetRef(I))...};
        InvokeListener(m_Action.Get(), std::get<I>(converted)...);
    }
    ListenerActionField m_Action;
};

template <class T0>
using ListenerCall1 = ListenerCallOf<T0>;
template <class T0, class T1>
using ListenerCall2 = ListenerCallOf<T0, T1>;
template <class T0, class T1, class T2>
using ListenerCall3 = ListenerCallOf<T0, T1, T2>;
template <class T0, class T1, class T2, class T3>
using ListenerCall4 = ListenerCallOf<T0, T1, T2, T3>;

// A one-argument call that always delivers the argument it was made with,
// whatever the event passes.
template <class T>
class FixedArgListenerCall : public ListenerCallOf<T>
{
public:
    FixedArgListenerCall(sys::Object* target, sys::ScriptMethod* method, T argument)
        : ListenerCallOf<T>(target, method), m_Argument(argument)
    {
        if constexpr (std::is_pointer_v<T>)
            m_Held = argument;
    }
    // A reference argument for a method whose parameter is of `argumentClass`.
    FixedArgListenerCall(sys::Object* target, sys::ScriptMethod* method, T argument, sys::ScriptClass* argumentClass)
        requires std::is_pointer_v<T>
        : ListenerCallOf<T>(target, method, {argumentClass}), m_Argument(argument), m_Held(argument)
    {
    }
    void Invoke(T) override { ListenerCallOf<T>::Invoke(m_Argument); }
    void InvokeArgs(sys::Array*) override { ListenerCallOf<T>::Invoke(m_Argument); }

private:
    T m_Argument;
    sys::Ref<sys::Object> m_Held; // keeps a reference argument alive
};

// The calls of one event: persistent then runtime, and the execution list
// (one vector for the event's life, refilled after a change).
class ListenerCallList
{
public:
    using Calls = std::vector<sys::Ref<ListenerCallBase>>;
    void AddPersistent(ListenerCallBase* call);
    void AddRuntime(ListenerCallBase* call);
    // Every runtime call that matches goes; persistent calls stay.
    void RemoveRuntime(sys::Object* target, sys::ScriptMethod* method);
    void ClearRuntime();
    void ClearPersistent();
    // Drops the persistent calls from `count` on.
    void TruncatePersistent(size_t count);
    const Calls& GetExecutionList();
    size_t RuntimeCount() const { return m_Runtime.size(); }
    size_t PersistentCount() const { return m_Persistent.size(); }

private:
    Calls m_Persistent;
    Calls m_Runtime;
    Calls m_Execution;
    bool m_NeedsRebuild = true;
};

class BrumeEventBase : public sys::Object
{
    BRUME_SCRIPT_CLASS(BrumeEventBase, sys::Object)
public:
    BrumeEventBase();
    ~BrumeEventBase() override;

    void AddCall(ListenerCallBase* call) { m_Calls.AddRuntime(call); }
    void RemoveListener(sys::Object* target, sys::ScriptMethod* method) { m_Calls.RemoveRuntime(target, method); }
    void ClearRuntimeListeners() { m_Calls.ClearRuntime(); }
    // Bound persistent listeners go before every runtime listener.
    void AddPersistentCall(ListenerCallBase* call) { m_Calls.AddPersistent(call); }
    ListenerCallList& GetCalls() { return m_Calls; }
    const ListenerCallList::Calls& PrepareCalls();
    sys::String* ToString() const;

    // --- persistent listeners
    // Drops the bound persistent calls; the records are bound again on the
    // next invoke.
    void MarkPersistentDirty();
    // Binds the records into calls when dirty (once per load).
    void BindPersistentIfDirty();
    int32_t get_persistentListenerCount() const;
    // Empty for an absent record; ArgumentOutOfRangeException outside the list.
    sys::String* GetPersistentListenerMethodName(int32_t index) const;
    PersistentListenerGroup* GetPersistentListeners() const { return m_PersistentCalls.Get(); }
    void SetPersistentListeners(PersistentListenerGroup* group);
    sys::String* get_typeName() const { return m_TypeName.Get(); }
    // The serialization hooks: the type name is written as the event's own
    // class; a read marks the records for binding.
    void BeforeSerialize();
    void AfterDeserialize();

    // NullReferenceException for an absent record or arguments.
    sys::ScriptMethod* FindListenerMethodFor(PersistentListener* record);
    sys::ScriptMethod* FindListenerMethod(sys::String* name, sys::Object* target, int32_t mode,
                                          sys::ScriptClass* argumentType);
    // An instance method (any access) of the target's class or a base below
    // the root taking these parameter types, where each primitive type meets
    // a primitive parameter. NullReferenceException for an absent target.
    static sys::ScriptMethod* FindValidMethod(sys::Object* target, const char* name,
                                              std::span<sys::ScriptClass* const> types);
    static sys::ScriptMethod* FindValidMethod(sys::Object* target, sys::String* name,
                                              std::span<sys::ScriptClass* const> types);

    // A method of the event's own arguments.
    virtual sys::ScriptMethod* FindMethod(sys::String* name, sys::Object* target) = 0;
    virtual sys::Ref<ListenerCallBase> GetDelegate(sys::Object* target, sys::ScriptMethod* method) = 0;

protected:
    ListenerCallList m_Calls;
    sys::Ref<PersistentListenerGroup> m_PersistentCalls;
    sys::Ref<sys::String> m_TypeName;
    bool m_CallsDirty = true;
};

namespace detail
{
[[noreturn]] void RaiseNullAction();
// The argument array of one event, made on first need and reused.
sys::Array* CachedArguments(sys::Ref<sys::Array>& cache, uintptr_t length);
} // namespace detail

// The parameterless event.
class BrumeEvent : public BrumeEventBase
{
    BRUME_SCRIPT_CLASS(BrumeEvent, BrumeEventBase)
public:
    // An absent action is added; the invoke that reaches it raises.
    void AddListener(sys::Delegate* action);
    void RemoveListener(sys::Delegate* action);
    sys::Ref<ListenerCallBase> GetDelegate(sys::Object* target, sys::ScriptMethod* method) override;
    sys::ScriptMethod* FindMethod(sys::String* name, sys::Object* target) override;
    void Invoke();

private:
    sys::Ref<sys::Array> m_InvokeArray;
};

// Events of one to four arguments (BrumeEvent1 .. BrumeEvent4).
template <class... Ts>
class BrumeEventOf : public BrumeEventBase
{
public:
    using Call = ListenerCallOf<Ts...>;

    void AddListener(sys::Delegate* action) { AddCall(sys::New<Call>(action).Get()); }
    void RemoveListener(sys::Delegate* action)
    {
        if (action == nullptr)
            detail::RaiseNullAction();
        BrumeEventBase::RemoveListener(action->Target(), DelegateHelpers::GetMethodInfo(action));
    }
    sys::Ref<ListenerCallBase> GetDelegate(sys::Object* target, sys::ScriptMethod* method) override
    {
        return sys::New<Call>(target, method);
    }
    sys::ScriptMethod* FindMethod(sys::String* name, sys::Object* target) override
    {
        sys::ScriptClass* const types[] = {detail::ArgumentClass<Ts>()...};
        return FindValidMethod(target, name, types);
    }

    void Invoke(Ts... args)
    {
        const ListenerCallList::Calls& calls = PrepareCalls();
        for (size_t i = 0; i < calls.size(); ++i)
        {
            const sys::Ref<ListenerCallBase> call = calls[i];
            const void* signature = call->Signature();
            if (signature == &CallSignature<Ts...>::tag)
                static_cast<Call*>(call.Get())->Invoke(args...);
            else if (signature == &CallSignature<>::tag)
                static_cast<ListenerCall*>(call.Get())->Invoke();
            else
            {
                sys::Array* array = detail::CachedArguments(m_InvokeArray, sizeof...(Ts));
                uintptr_t index = 0;
                (array->SetRef(index++, detail::BoxArgument<Ts>(args)), ...);
                call->InvokeArgs(array);
            }
        }
    }

private:
    sys::Ref<sys::Array> m_InvokeArray;
};

template <class T0>
using BrumeEvent1 = BrumeEventOf<T0>;
template <class T0, class T1>
using BrumeEvent2 = BrumeEventOf<T0, T1>;
template <class T0, class T1, class T2>
using BrumeEvent3 = BrumeEventOf<T0, T1, T2>;
template <class T0, class T1, class T2, class T3>
using BrumeEvent4 = BrumeEventOf<T0, T1, T2, T3>;
} // namespace BrumeEngine::Events
