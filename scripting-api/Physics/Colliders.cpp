#include "scripting-api/Physics/Colliders.h"

#include "platform/scripting-runtime/ScriptBuilder.h"

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::Collider, "BrumeEngine.PhysicsModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::Collider>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::BoxCollider, "BrumeEngine.PhysicsModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::BoxCollider>&) {})
