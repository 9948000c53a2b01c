#pragma once
// The first live T held by a public field of an object's own class.
#include <type_traits>

#include "platform/scripting-runtime/ScriptObject.h"

namespace sys
{
class ScriptClass;
}

namespace game
{
struct ReflectionUtil
{
    // Walks the public instance fields declared by the owner's class itself
    // (not its bases) in their registered order. Raises ObjectMissingException
    // when none holds a live T, NullReferenceException for no owner.
    template <class T>
    static T* FindFieldValue(sys::Object* owner)
    {
        return static_cast<T*>(FindField(owner, T::StaticClass()));
    }

private:
    static sys::Object* FindField(sys::Object* owner, sys::ScriptClass* klass);
};
} // namespace game
