#pragma once
// The animation module's interface, as far as the engine core uses it. The
// module that implements it defines the rest of its operations.

#include <cstdint>

struct TypeRecord;
class IAnimationBinding;

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Curves on the custom properties of a class bind through `binding`
    // (borrowed): kind 28 for RectTransform, 23 for SpriteRenderer.
    virtual void RegisterIAnimationBinding(const TypeRecord* type, int32_t bindingKind, IAnimationBinding* binding) = 0;
};
