#pragma once
// The component on the game's persistent root object: it carries no
// behaviour of its own; the sound holders and the start-up flow's components
// live on or under its game object.
#include "scripting-api/Core/MonoBehaviour.h"

namespace game
{
class GameRoot : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(GameRoot, BrumeEngine::MonoBehaviour)
};
} // namespace game
