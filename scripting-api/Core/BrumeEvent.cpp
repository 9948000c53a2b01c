#include "scripting-api/Core/BrumeEvent.h"

#include <algorithm>
#include <string>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine::Events
{
ListenerCallBase::ListenerCallBase(sys::Object* target, sys::ScriptMethod* method)
{
    if (target == nullptr)
        RaiseArgumentNullException("target");
    if (method == nullptr)
        RaiseArgumentNullException("function");
}

bool ListenerCallBase::CanInvoke(sys::Delegate* action)
{
    if (action == nullptr)
        sys::ThrowNullReference();
    sys::Object* target = action->Target();
    if (target == nullptr || !target->IsInstanceOf(BrumeEngine::Object::StaticClass()))
        return true;
    return BrumeEngine::Object::IsAlive(static_cast<BrumeEngine::Object*>(target));
}

// --- the action field ------------------------------------------------------------------------

ListenerActionField::~ListenerActionField()
{
    if (sys::Delegate* action = m_Action.load(std::memory_order_acquire))
        action->Release();
}

template <class Change>
void ListenerActionField::Update(Change&& change)
{
    sys::Delegate* current = m_Action.load(std::memory_order_acquire);
    for (;;)
    {
        sys::Ref<sys::Delegate> next = change(current);
        sys::Delegate* raw = next.Get();
        if (raw != nullptr)
            raw->AddRef(); // the field's count
        if (m_Action.compare_exchange_weak(current, raw, std::memory_order_acq_rel, std::memory_order_acquire))
        {
            if (current != nullptr)
                current->Release();
            return;
        }
        if (raw != nullptr)
            raw->Release();
    }
}

void ListenerActionField::Add(sys::Delegate* action)
{
    Update([&](sys::Delegate* current) { return sys::Delegate::Combine(current, action); });
}

void ListenerActionField::Remove(sys::Delegate* action)
{
    Update([&](sys::Delegate* current) {
        // Each entry of the removed chain goes, latest first.
        sys::Ref<sys::Delegate> result(current);
        for (sys::Delegate* entry = action; entry != nullptr && result; entry = entry->Previous())
            result = sys::Delegate::Remove(result.Get(), entry->Target(), entry->Method());
        return result;
    });
}

bool ListenerActionField::Matches(sys::Object* target, sys::ScriptMethod* method) const
{
    sys::Delegate* action = Get();
    if (action == nullptr)
        sys::ThrowNullReference();
    if (action->Target() != target)
        return false;
    return action->Method() == method;
}

// --- the parameterless call ------------------------------------------------------------------

ListenerCall::ListenerCall(sys::Object* target, sys::ScriptMethod* method) : ListenerCallBase(target, method)
{
    m_Action.Add(sys::Delegate::Create(target, method).Get());
}

void ListenerCall::Invoke()
{
    sys::Delegate* action = m_Action.Get();
    if (CanInvoke(action))
        InvokeListener(action);
}

namespace detail
{
void CheckArgType(sys::Object* element, sys::ScriptClass* klass)
{
    if (element != nullptr && !element->IsInstanceOf(klass))
        RaiseArgumentException((std::string("Passed argument 'args[]' is of the wrong type. Type:") +
                                element->GetClass()->name + " Expected:" + klass->name)
                                   .c_str());
}
void RaiseWrongArgumentCount()
{
    RaiseArgumentException("Passed argument 'args' is invalid size.");
}
void RaiseNullAction()
{
    sys::ThrowNullReference();
}
sys::Array* CachedArguments(sys::Ref<sys::Array>& cache, uintptr_t length)
{
    if (!cache)
        cache = sys::Array::New(sys::Object::StaticClass(), length);
    return cache.Get();
}
} // namespace detail

// --- call list -------------------------------------------------------------------------------

void ListenerCallList::AddPersistent(ListenerCallBase* call)
{
    m_Persistent.emplace_back(call);
    m_NeedsRebuild = true;
}
void ListenerCallList::AddRuntime(ListenerCallBase* call)
{
    m_Runtime.emplace_back(call);
    m_NeedsRebuild = true;
}
void ListenerCallList::RemoveRuntime(sys::Object* target, sys::ScriptMethod* method)
{
    // Matches are found first: a match test may raise before anything goes.
    std::vector<ListenerCallBase*> removed;
    for (size_t i = 0; i < m_Runtime.size(); ++i)
    {
        if (m_Runtime[i]->MatchesTarget(target, method))
            removed.push_back(m_Runtime[i].Get());
    }
    std::erase_if(m_Runtime, [&](const sys::Ref<ListenerCallBase>& call) {
        return std::find(removed.begin(), removed.end(), call.Get()) != removed.end();
    });
    m_NeedsRebuild = true;
}
void ListenerCallList::ClearRuntime()
{
    m_Runtime.clear();
    m_NeedsRebuild = true;
}
void ListenerCallList::ClearPersistent()
{
    m_Persistent.clear();
    m_NeedsRebuild = true;
}
const ListenerCallList::Calls& ListenerCallList::GetExecutionList()
{
    if (m_NeedsRebuild)
    {
        m_Execution.clear();
        m_Execution.insert(m_Execution.end(), m_Persistent.begin(), m_Persistent.end());
        m_Execution.insert(m_Execution.end(), m_Runtime.begin(), m_Runtime.end());
        m_NeedsRebuild = false;
    }
    return m_Execution;
}

// --- events ----------------------------------------------------------------------------------

const ListenerCallList::Calls& BrumeEventBase::PrepareCalls()
{
    if (m_CallsDirty)
        BindPersistentIfDirty();
    return m_Calls.GetExecutionList();
}

sys::String* BrumeEventBase::ToString() const
{
    const sys::ScriptClass* klass = GetClass();
    std::string text = std::string(klass->nameSpace) + "." + klass->name;
    return sys::String::NewUTF8((text + " " + text).c_str());
}

void BrumeEvent::AddListener(sys::Delegate* action)
{
    AddCall(sys::New<ListenerCall>(action).Get());
}
void BrumeEvent::RemoveListener(sys::Delegate* action)
{
    if (action == nullptr)
        detail::RaiseNullAction();
    BrumeEventBase::RemoveListener(action->Target(), action->Method());
}
sys::Ref<ListenerCallBase> BrumeEvent::GetDelegate(sys::Object* target, sys::ScriptMethod* method)
{
    return sys::New<ListenerCall>(target, method);
}
void BrumeEvent::Invoke()
{
    const ListenerCallList::Calls& calls = PrepareCalls();
    for (size_t i = 0; i < calls.size(); ++i)
    {
        const sys::Ref<ListenerCallBase> call = calls[i];
        if (call->Signature() == &CallSignature<>::tag)
            static_cast<ListenerCall*>(call.Get())->Invoke();
        else
            call->InvokeArgs(detail::CachedArguments(m_InvokeArray, 0));
    }
}
} // namespace BrumeEngine::Events

using namespace BrumeEngine::Events;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(ListenerCallBase, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<ListenerCallBase>&) {})
BRUME_SCRIPT_CLASS_IMPL(ListenerCall, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<ListenerCall>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEventBase, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<BrumeEventBase>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEvent, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<BrumeEvent>& c) {
    c.Method("Invoke", &BrumeEvent::Invoke);
})
