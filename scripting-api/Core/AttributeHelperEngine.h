#pragma once
// The attribute helper of the core module: here only its generic query of a
// class's first attribute of a kind (the rest of the helper comes with the
// component attributes).
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "platform/scripting-runtime/ScriptObject.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Casts.h"

namespace BrumeEngine
{
class AttributeHelperEngine
{
public:
    // The first attribute of klass (inherited ones included) that is a T,
    // or null; NullReferenceException for a null klass.
    template <class T>
    static T* FirstAttributeOf(sys::TypeObject* klass)
    {
        sys::TypeObject* type = TypeOfClass<T>();
        if (klass == nullptr)
            sys::ThrowNullReference();
        sys::Array* attributes = sys::RuntimeClassGetCustomAttributes(klass->Class(), type->Class(), true);
        if (attributes == nullptr || attributes->Length() == 0)
            return nullptr;
        return sys::Cast<T>(attributes->GetRef(0));
    }
};
} // namespace BrumeEngine
