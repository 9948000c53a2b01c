#include "scripting-api/Core/BrumeEvent.h"

#include <algorithm>
#include <string>
#include <thread>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/PersistentListener.h"
#include "scripting-api/Core/ScriptableObject.h"
#include "scripting-api/Core/StringFormatter.h"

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

sys::Ref<sys::Delegate> detail::NewListenerAction(sys::Object* target, sys::ScriptMethod* method)
{
    return DelegateHelpers::CreateDelegate(method, sys::TypeObject::For(sys::Delegate::StaticClass()), target);
}

bool ListenerActionField::Matches(sys::Object* target, sys::ScriptMethod* method) const
{
    sys::Delegate* action = Get();
    if (action == nullptr)
        sys::ThrowNullReference();
    if (action->Target() != target)
        return false;
    return DelegateHelpers::GetMethodInfo(action) == method;
}

// --- the parameterless call ------------------------------------------------------------------

ListenerCall::ListenerCall(sys::Object* target, sys::ScriptMethod* method) : ListenerCallBase(target, method)
{
    detail::CheckListenerMethod(method, {});
    m_Action.Add(detail::NewListenerAction(target, method).Get());
}

void ListenerCall::Invoke()
{
    sys::Delegate* action = m_Action.Get();
    if (CanInvoke(action))
        InvokeListener(action);
}

namespace detail
{
void CheckListenerMethod(const sys::ScriptMethod* method, std::span<sys::ScriptClass* const> arguments)
{
    bool fits = method->ParameterCount() == static_cast<int>(arguments.size());
    for (size_t i = 0; fits && i < arguments.size(); ++i)
    {
        const sys::ScriptType* parameter = method->parameters[i];
        const sys::ScriptClass* argument = arguments[i];
        if (parameter == nullptr || parameter->byRef || parameter->klass == nullptr || argument == nullptr)
            fits = false;
        else if (argument->IsValueType() || parameter->klass->IsValueType())
            fits = parameter->klass == argument;
        else
            fits = argument->IsSubclassOf(parameter->klass, true);
    }
    if (!fits)
        RaiseArgumentException("method arguments are incompatible");
}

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
void ListenerCallList::TruncatePersistent(size_t count)
{
    if (count < m_Persistent.size())
    {
        m_Persistent.resize(count);
        m_NeedsRebuild = true;
    }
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

BrumeEventBase::BrumeEventBase() : m_PersistentCalls(sys::New<PersistentListenerGroup>())
{
    // The class of the object is not known yet while a base is built: the
    // type name is written from the object's own class before serialization.
    m_TypeName = sys::String::NewUTF8(AssemblyQualifiedName(StaticClass()).c_str());
}

BrumeEventBase::~BrumeEventBase() = default;

void BrumeEventBase::MarkPersistentDirty()
{
    m_Calls.ClearPersistent();
    m_CallsDirty = true;
}

void BrumeEventBase::BindPersistentIfDirty()
{
    if (!m_CallsDirty)
        return;
    m_PersistentCalls->BindAll(m_Calls, this);
    m_CallsDirty = false;
}

int32_t BrumeEventBase::get_persistentListenerCount() const
{
    return m_PersistentCalls->get_Count();
}

sys::String* BrumeEventBase::GetPersistentListenerMethodName(int32_t index) const
{
    PersistentListener* record = m_PersistentCalls->GetAt(index);
    if (record == nullptr || record->get_methodName() == nullptr)
        return sys::String::NewUTF8("");
    return record->get_methodName();
}

void BrumeEventBase::SetPersistentListeners(PersistentListenerGroup* group)
{
    m_PersistentCalls = group;
    MarkPersistentDirty();
}

void BrumeEventBase::BeforeSerialize()
{
    m_TypeName = sys::String::NewUTF8(AssemblyQualifiedName(GetClass()).c_str());
}

void BrumeEventBase::AfterDeserialize()
{
    MarkPersistentDirty();
    m_TypeName = sys::String::NewUTF8(AssemblyQualifiedName(GetClass()).c_str());
}

sys::ScriptMethod* BrumeEventBase::FindListenerMethodFor(PersistentListener* record)
{
    if (record == nullptr || record->get_arguments() == nullptr)
        sys::ThrowNullReference();
    return FindListenerMethod(record->get_methodName(), record->get_target(), record->get_mode(),
                              ObjectArgumentClass(record->get_arguments()));
}

sys::ScriptMethod* BrumeEventBase::FindListenerMethod(sys::String* name, sys::Object* target, int32_t mode,
                                                      sys::ScriptClass* argumentType)
{
    sys::ScriptClass* type = nullptr;
    switch (mode)
    {
        case kListenerEventSignature:
            return FindMethod(name, target);
        case kListenerNoArgument:
            return FindValidMethod(target, name, {});
        case kListenerObjectArgument:
            type = argumentType != nullptr ? argumentType : BrumeEngine::Object::StaticClass();
            break;
        case kListenerIntArgument:
            type = sys::ValueClass<int32_t>::Get();
            break;
        case kListenerFloatArgument:
            type = sys::ValueClass<float>::Get();
            break;
        case kListenerStringArgument:
            type = sys::String::StaticClass();
            break;
        case kListenerBoolArgument:
            type = sys::ValueClass<bool>::Get();
            break;
        default:
            return nullptr;
    }
    sys::ScriptClass* const types[] = {type};
    return FindValidMethod(target, name, types);
}

namespace
{
bool IsPrimitive(const sys::ScriptClass* klass)
{
    const uint8_t kind = klass->byValue.kind;
    return (kind >= sys::kTypeBoolean && kind <= sys::kTypeR8) || kind == sys::kTypeIntPtr;
}

// The class library's default matching: each type is the parameter's or
// converts to it by reference; an exact match is preferred.
sys::ScriptMethod* LookUpMethod(const sys::ScriptClass* klass, const char* name,
                                std::span<sys::ScriptClass* const> types)
{
    sys::ScriptMethod* assignable = nullptr;
    for (sys::ScriptMethod* method : klass->methods)
    {
        if (method->IsStatic() || std::strcmp(method->name, name) != 0 ||
            method->ParameterCount() != static_cast<int>(types.size()))
            continue;
        bool exact = true;
        bool fits = true;
        for (size_t i = 0; fits && i < types.size(); ++i)
        {
            const sys::ScriptType* parameter = method->parameters[i];
            if (parameter == nullptr || parameter->byRef || parameter->klass == nullptr || types[i] == nullptr)
                fits = false;
            else if (parameter->klass != types[i])
            {
                exact = false;
                fits = types[i]->IsSubclassOf(parameter->klass, true);
            }
        }
        if (fits && exact)
            return method;
        if (fits && assignable == nullptr)
            assignable = method;
    }
    return assignable;
}
} // namespace

sys::ScriptMethod* BrumeEventBase::FindValidMethod(sys::Object* target, const char* name,
                                                   std::span<sys::ScriptClass* const> types)
{
    if (target == nullptr)
        sys::ThrowNullReference();
    for (const sys::ScriptClass* klass = target->GetClass(); klass != nullptr && klass != sys::Object::StaticClass();
         klass = klass->parent)
    {
        sys::ScriptMethod* method = LookUpMethod(klass, name, types);
        if (method == nullptr)
            continue;
        bool agree = true;
        for (size_t i = 0; agree && i < types.size(); ++i)
            agree = IsPrimitive(types[i]) == IsPrimitive(method->parameters[i]->klass);
        if (agree)
            return method;
    }
    return nullptr;
}

sys::ScriptMethod* BrumeEventBase::FindValidMethod(sys::Object* target, sys::String* name,
                                                   std::span<sys::ScriptClass* const> types)
{
    if (target == nullptr)
        sys::ThrowNullReference();
    return FindValidMethod(target, ToUTF8(name).c_str(), types);
}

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
    BrumeEventBase::RemoveListener(action->Target(), DelegateHelpers::GetMethodInfo(action));
}
sys::Ref<ListenerCallBase> BrumeEvent::GetDelegate(sys::Object* target, sys::ScriptMethod* method)
{
    return sys::New<ListenerCall>(target, method);
}
sys::ScriptMethod* BrumeEvent::FindMethod(sys::String* name, sys::Object* target)
{
    return FindValidMethod(target, name, {});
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
BRUME_SCRIPT_CLASS_IMPL(BrumeEventBase, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<BrumeEventBase>& c) {
    c.Implements(BrumeEngine::ISerializationCallbackReceiver::StaticClass())
        .Field("m_PersistentCalls", &BrumeEventBase::m_PersistentCalls, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Field("m_TypeName", &BrumeEventBase::m_TypeName, sys::kFieldPrivate)
        .Attribute<BrumeEngine::SerializeField>()
        .Method("OnBeforeSerialize", &BrumeEventBase::BeforeSerialize)
        .Method("OnAfterDeserialize", &BrumeEventBase::AfterDeserialize);
})
BRUME_SCRIPT_CLASS_IMPL(BrumeEvent, kCoreModule, "BrumeEngine.Events", [](sys::ClassBuilder<BrumeEvent>& c) {
    c.Flags(sys::kClassSerializable).Method("Invoke", &BrumeEvent::Invoke);
})
