#include "scripting-api/Core/DelegateHelpers.h"

#include "platform/scripting-runtime/ScriptClass.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
sys::Ref<sys::Delegate> DelegateHelpers::CreateDelegate(sys::ScriptMethod* method, sys::TypeObject* type,
                                                        sys::Object* target)
{
    if (method == nullptr)
        RaiseArgumentNullException("method");
    if (type == nullptr)
        RaiseArgumentNullException("type");
    if (type->Class() == nullptr || !type->Class()->IsSubclassOf(sys::Delegate::StaticClass()))
        RaiseArgumentException("Type must derive from Delegate.", "type");
    if (!method->IsStatic() && target == nullptr)
        RaiseArgumentException("Delegate to an instance method cannot have null 'this'.");
    return sys::Delegate::Create(method->IsStatic() ? nullptr : target, method);
}

sys::Ref<sys::Delegate> DelegateHelpers::CreateDelegate(sys::ScriptMethod* method, sys::TypeObject* type)
{
    return CreateDelegate(method, type, nullptr);
}

sys::ScriptMethod* DelegateHelpers::GetMethodInfo(sys::Delegate* action)
{
    if (action == nullptr)
        sys::ThrowNullReference();
    return action->Method();
}
} // namespace BrumeEngine
