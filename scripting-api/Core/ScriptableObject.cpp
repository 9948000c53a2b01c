#include "scripting-api/Core/ScriptableObject.h"

#include <cstring>
#include <string>

#include "Runtime/Export/ScriptableObjectBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace ScriptableObjectCalls
{
BRUME_SCRIPTABLE_OBJECT_BINDINGS(BRUME_SCRIPT_SLOT)
}

void ScriptableObject::ctor()
{
    ScriptableObjectCalls::CreateScriptableObject(this);
}

ScriptableObject* ScriptableObject::CreateInstance(sys::TypeObject* type)
{
    return static_cast<ScriptableObject*>(ScriptableObjectCalls::CreateScriptableObjectInstanceFromType(type));
}

void SetupCoroutine::InvokeMoveNext(sys::Object* enumerator, intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
        RaiseArgumentException("Return value address cannot be 0.", "returnValueAddress");
    if (enumerator == nullptr)
        sys::ThrowNullReference();
    sys::ScriptMethod* moveNext = enumerator->GetClass()->FindMethod("MoveNext", 0);
    if (moveNext == nullptr)
        sys::RaiseNew("System", "MissingMethodException", "MoveNext");
    sys::Object* exception = nullptr;
    sys::Ref<sys::Object> result(sys::RuntimeInvoke(moveNext, enumerator, nullptr, &exception));
    if (exception != nullptr)
        sys::Raise(exception);
    const bool moved = result.Get() != nullptr && *static_cast<const bool*>(sys::Unbox(result.Get()));
    *reinterpret_cast<uint8_t*>(returnValueAddress) = moved ? 1 : 0;
}

namespace
{
// The argument can be passed as the parameter: a reference of the class or a
// derived one (null included), or a boxed value of exactly the value type.
bool Fits(const sys::ScriptType* parameter, sys::Object* argument)
{
    if (parameter == nullptr || parameter->byRef || parameter->klass == nullptr)
        return false;
    if (parameter->klass->IsValueType())
        return argument != nullptr && argument->GetClass() == parameter->klass;
    return argument == nullptr || argument->IsInstanceOf(parameter->klass);
}
} // namespace

sys::Object* SetupCoroutine::InvokeMember(sys::Object* behaviour, sys::String* name, sys::Object* variable)
{
    if (behaviour == nullptr)
        sys::ThrowNullReference();
    std::string methodName;
    if (name != nullptr)
    {
        methodName.resize(static_cast<size_t>(name->Length()) * 3 + 1);
        size_t written = 0;
        sys::ConvertUTF16ToUTF8(name->Chars(), name->Length(), methodName.data(), &written);
        methodName.resize(written);
    }
    const int parameterCount = variable != nullptr ? 1 : 0;
    for (sys::ScriptClass* klass = behaviour->GetClass(); klass != nullptr; klass = klass->parent)
        for (sys::ScriptMethod* method : klass->methods)
        {
            if (method->IsStatic() || methodName != method->name || method->ParameterCount() != parameterCount)
                continue;
            if (parameterCount == 1 && !Fits(method->parameters[0], variable))
                continue;
            void* arguments[1] = {nullptr};
            if (parameterCount == 1)
                arguments[0] = method->parameters[0]->klass->IsValueType() ? sys::Unbox(variable)
                                                                            : static_cast<void*>(variable);
            sys::Object* exception = nullptr;
            sys::Object* result = sys::RuntimeInvoke(method, behaviour, arguments, &exception);
            if (exception != nullptr)
                sys::Raise(exception);
            return result;
        }
    const std::string full = std::string(behaviour->GetClass()->name) + "." + methodName;
    sys::RaiseNew("System", "MissingMethodException", full.c_str());
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(ScriptableObject, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<ScriptableObject>& c) {
    c.Method(".ctor", &ScriptableObject::ctor)
        .Method("CreateInstance", static_cast<ScriptableObject* (*)(sys::TypeObject*)>(&ScriptableObject::CreateInstance));
})
BRUME_SCRIPT_CLASS_IMPL(SetupCoroutine, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<SetupCoroutine>& c) {
    c.Method("InvokeMoveNext", &SetupCoroutine::InvokeMoveNext).Method("InvokeMember", &SetupCoroutine::InvokeMember);
})
BRUME_SCRIPT_CLASS_IMPL(SerializeField, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<SerializeField>&) {})
BRUME_SCRIPT_CLASS_IMPL(ISerializationCallbackReceiver, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<ISerializationCallbackReceiver>& c) {
                            c.Flags(sys::kClassInterface | sys::kClassAbstract)
                                .AbstractMethod<void()>("OnBeforeSerialize")
                                .AbstractMethod<void()>("OnAfterDeserialize");
                        })
BRUME_SCRIPT_CLASS_IMPL(FormerlySerializedAsAttribute, kCoreModule, "BrumeEngine.Serialization",
                        [](sys::ClassBuilder<FormerlySerializedAsAttribute>& c) {
                            c.Field("m_oldName", &FormerlySerializedAsAttribute::m_oldName, sys::kFieldPrivate);
                        })
BRUME_SCRIPT_CLASS_IMPL(RequireComponent, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<RequireComponent>& c) {
    c.Field("m_Type0", &RequireComponent::m_Type0)
        .Field("m_Type1", &RequireComponent::m_Type1)
        .Field("m_Type2", &RequireComponent::m_Type2);
})
BRUME_SCRIPT_CLASS_IMPL(SelectionBaseAttribute, kCoreModule, "BrumeEngine",
                        [](sys::ClassBuilder<SelectionBaseAttribute>&) {})
BRUME_SCRIPT_CLASS_IMPL(MovedFromAttribute, kCoreModule, "BrumeEngine.Scripting.APIUpdating",
                        [](sys::ClassBuilder<MovedFromAttribute>& c) {
                            c.Field("m_SourceNamespace", &MovedFromAttribute::m_SourceNamespace, sys::kFieldPrivate)
                                .Field("m_IsInDifferentAssembly", &MovedFromAttribute::m_IsInDifferentAssembly,
                                       sys::kFieldPrivate);
                        })
