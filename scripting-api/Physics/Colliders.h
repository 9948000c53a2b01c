#pragma once
// The scripting side of the colliders, as far as scripts add them by type:
// adding one makes the engine's collider of the same name.
#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/GameObject.h"

namespace BrumeEngine
{
class Collider : public Component
{
    BRUME_SCRIPT_CLASS(Collider, Component)
};

class BoxCollider : public Collider
{
    BRUME_SCRIPT_CLASS(BoxCollider, Collider)
};
} // namespace BrumeEngine
