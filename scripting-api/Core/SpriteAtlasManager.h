#pragma once
// BrumeEngine.Z2I.SpriteAtlasManager: how native sprite loading asks scripts
// for an atlas by tag and tells them about registered atlases. The native
// sprite-atlas manager calls RequestAtlas and PostRegisteredAtlas by name;
// both events are changed lock-free from any thread and raised on the
// thread the engine calls from. Atlases pass as engine objects until the
// sprite API brings their own class.
#include "platform/scripting-runtime/Delegate.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine::Z2I
{
class SpriteAtlasManager : public sys::Object
{
    BRUME_SCRIPT_CLASS(SpriteAtlasManager, sys::Object)
public:
    // Handlers of atlasRequested take (tag, register callback); handlers of
    // onAtlasRegistered take the atlas.
    static void add_atlasRequested(sys::Delegate* handler);
    static void remove_atlasRequested(sys::Delegate* handler);
    static void add_onAtlasRegistered(sys::Delegate* handler);
    static void remove_onAtlasRegistered(sys::Delegate* handler);

    // False without a listener (the native side warns). Otherwise the
    // listeners get the tag and the one register callback, made on the first
    // request and kept; they answer through it, at once or later. A
    // listener's exception goes to the caller.
    static bool RequestAtlas(sys::String* tag);
    // Raises onAtlasRegistered when it has listeners.
    static void PostRegisteredAtlas(BrumeEngine::Object* spriteAtlas);
    // Hands the atlas to the native manager, which then calls
    // PostRegisteredAtlas.
    static void Register(BrumeEngine::Object* spriteAtlas);

    // The register callback, null before the first request with a listener.
    static sys::Delegate* RegisterCallback();
};
} // namespace BrumeEngine::Z2I
