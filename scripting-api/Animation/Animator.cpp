#include "scripting-api/Animation/Animator.h"

#include "platform/scripting-runtime/InternalCall.h"
#include "platform/scripting-runtime/ScriptBuilder.h"

namespace BrumeEngine
{
namespace
{
// Named as the animation bindings will register it.
constinit sys::InternalCall<sys::Array*(sys::Object*, sys::Object*)> s_InternalGetBehaviours{
    "BrumeEngine.Animator::InternalGetBehaviours(System.Type)"};
} // namespace

sys::Array* Animator::InternalGetBehaviours(sys::TypeObject* type)
{
    return s_InternalGetBehaviours(this, type);
}
} // namespace BrumeEngine

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Animator, "BrumeEngine.AnimationModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::Animator>&) {})
