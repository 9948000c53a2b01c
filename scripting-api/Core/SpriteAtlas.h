#pragma once
// The least of a sprite atlas the game needs until the sprite API lands: its
// sprites by name. Sprites are held as plain objects.
#include <map>
#include <string>

#include "platform/scripting-runtime/ScriptObject.h"

namespace BrumeEngine
{
class SpriteAtlas : public sys::Object
{
public:
    // The sprite of that name or null.
    sys::Object* GetSprite(const std::string& name) const
    {
        const auto found = Sprites.find(name);
        return found != Sprites.end() ? found->second.Get() : nullptr;
    }
    std::map<std::string, sys::Ref<sys::Object>> Sprites;
};
} // namespace BrumeEngine
