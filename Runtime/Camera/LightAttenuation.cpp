#include "Runtime/Camera/LightAttenuation.h"

float LightAttenuationFalloff(float x)
{
    if (x > 1.0f)
        return 0.0f;
    const float value = 1.0f / (1.0f + 25.0f * x);
    constexpr float kFadeStart = 0.64000005f;
    if (x >= kFadeStart)
        return value * (1.0f - (x - kFadeStart) / 0.35999995f);
    return value;
}
