#pragma once
// What the match players need of their on-field actors until the actors
// land: the role and position code, the model flags, the body position and
// the animator parameter set the ability values are pushed into. No
// behaviour: values are kept as given.
#include <cstdint>

#include "platform/scripting-runtime/ScriptObject.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class AnimatorParams : public sys::Object
{
public:
    static constexpr int32_t kCount = 64;

    // A ratio 0..1 mapped onto the parameter's own range (the range is the
    // actor's; kept as the ratio here).
    void Set(int32_t index, float ratio)
    {
        if (index >= 0 && index < kCount)
            Values[index] = ratio;
    }
    void SetRaw(int32_t index, float value) { Set(index, value); }
    float Get(int32_t index) const { return index >= 0 && index < kCount ? Values[index] : 0.0f; }

    float Values[kCount] = {};
    int32_t Updated = 0;
};

class PlayerActor : public sys::Object
{
public:
    int32_t Role = 0;         // 1-9 fielders, 10 batter, 11-13 runners
    int32_t PositionCode = 0; // where it stands (10 the batter's box)
    bool HasModel = false;
    sys::Ref<sys::Object> Linked; // the object the actor is linked to, or null
    bool HasBody = false;
    BrumeEngine::Vector3 BodyPosition;
    sys::Ref<AnimatorParams> Params;
    sys::Ref<sys::Object> Binding; // stored by the match player's binding
};
} // namespace game
