#include "Runtime/Graphics/LineParameters.h"

LineParameters::LineParameters(MemLabelId label) : ThreadSharedObject(label), widthCurve(label)
{
    widthCurve.InsertKey(AnimationCurve::Keyframe(0.0f, 1.0f));
}

LineParameters* LineParameters::MakeUnique(LineParameters* params)
{
    if (params->GetRefCount() == 1)
        return params;
    LineParameters* copy = BRUME_NEW(LineParameters, params->GetMemLabel())(params->GetMemLabel());
    copy->widthMultiplier = params->widthMultiplier;
    copy->widthCurve = params->widthCurve;
    copy->colorGradient = params->colorGradient;
    params->Release();
    return copy;
}
