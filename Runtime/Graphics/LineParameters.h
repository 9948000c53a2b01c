#pragma once
// What a line or trail renderer draws with: the width multiplier, the width
// over the line (a curve of at least one key) and the colour gradient. The
// record is shared between renderers copied from one another and copied
// before a write while shared; bindings make it private, then read and write
// the fields directly.
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Threads/ThreadSharedObject.h"

class LineParameters : public ThreadSharedObject
{
public:
    // Width 1 everywhere (one key), a white gradient.
    explicit LineParameters(MemLabelId label);

    // A record only the caller holds: `params` itself while no one else
    // does, else a copy (the caller's reference moves to it).
    static LineParameters* MakeUnique(LineParameters* params);

    float widthMultiplier = 1.0f;
    AnimationCurve widthCurve;
    Gradient colorGradient;
};
