#pragma once
// The scripting side of the animator, as far as its state-machine behaviours
// are asked for by type. The query is the animator's internal call, bound by
// name: until the animation bindings register it, it raises
// MissingMethodException.
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/Casts.h"
#include "scripting-api/Core/GameObject.h"

namespace BrumeEngine
{
class Animator : public Behaviour
{
    BRUME_SCRIPT_CLASS(Animator, Behaviour)
public:
    // The animator's state-machine behaviours of the type, as an array of it.
    sys::Array* InternalGetBehaviours(sys::TypeObject* type);

    template <class T>
    sys::Array* GetBehaviours()
    {
        return CastBehaviourArray<T>(InternalGetBehaviours(TypeOfClass<T>()));
    }
    template <class T>
    static sys::Array* CastBehaviourArray(sys::Array* behaviours)
    {
        return BrumeEngine::CastArray<T>(behaviours);
    }
};
} // namespace BrumeEngine
