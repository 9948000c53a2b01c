#include "scripting-api/Core/Mathf.h"

#include <limits>

#include "Runtime/Export/MathfBindings.h"
#include "Runtime/Math/ScalarMath.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace MathfCalls
{
BRUME_MATHF_BINDINGS(BRUME_SCRIPT_SLOT)
}

int32_t Mathf::ClosestPowerOfTwo(int32_t value)
{
    return MathfCalls::ClosestPowerOfTwo(value);
}
float Mathf::GammaToLinearSpace(float value)
{
    return MathfCalls::GammaToLinearSpace(value);
}
float Mathf::LinearToGammaSpace(float value)
{
    return MathfCalls::LinearToGammaSpace(value);
}

float Mathf::Min(sys::Array* values)
{
    if (values == nullptr)
        sys::ThrowNullReference();
    const uintptr_t length = values->Length();
    if (length == 0)
        return 0.0f;
    const float* data = static_cast<const float*>(values->Data());
    float minimum = data[0];
    for (uintptr_t i = 1; i < length; ++i)
        if (data[i] < minimum)
            minimum = data[i];
    return minimum;
}

float Mathf::Log(float f, float p)
{
    const float result = static_cast<float>(std::log(static_cast<double>(f)) / std::log(static_cast<double>(p)));
    return result == 0.0f ? 0.0f : result;
}

double Mathf::RoundHalfEven(float value)
{
    const double v = static_cast<double>(value);
    double integral = 0.0;
    const double fraction = std::modf(v, &integral);
    if (v >= 0.0)
    {
        if (fraction == 0.5)
            return std::fmod(integral, 2.0) == 0.0 ? integral : integral + 1.0;
        return std::floor(v + 0.5);
    }
    if (fraction == -0.5)
        return std::fmod(integral, 2.0) == 0.0 ? integral : integral - 1.0;
    return std::ceil(v - 0.5);
}

int32_t Mathf::SaturateToInt(double value)
{
    return SaturatingToInt32(value);
}

float Mathf::Lerp(float a, float b, float t)
{
    // Below 0 gives 0; otherwise the smaller of t and 1, a NaN t staying NaN.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    return a + (b - a) * clamped;
}

bool Mathf::NearlyEqual(float a, float b)
{
    const float larger = Max(Abs(a), Abs(b));
    return Abs(b - a) < Max(0.000001f * larger, Epsilon * 8.0f);
}

float Mathf::DampedApproach(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                            float deltaTime)
{
    smoothTime = smoothTime < 0.0001f ? 0.0001f : smoothTime;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    const float factor = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    const float originalTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    if (change > maxChange)
        change = maxChange;
    else if (change < -maxChange)
        change = -maxChange;
    target = current - change;
    const float temp = (currentVelocity + omega * change) * deltaTime;
    float output = target + (change + temp) * factor;
    if ((originalTarget - current > 0.0f) == (output > originalTarget))
    {
        output = originalTarget;
        // A paused frame (delta 0) would divide 0 by 0 and the NaN would
        // spoil every later step: the velocity is 0 there.
        currentVelocity = deltaTime != 0.0f ? (output - originalTarget) / deltaTime : 0.0f;
    }
    else
    {
        currentVelocity = (currentVelocity - omega * temp) * factor;
    }
    return output;
}

float Mathf::Repeat(float t, float length)
{
    const float r = t - std::floor(t / length) * length;
    if (r < 0.0f)
        return 0.0f;
    if (r > length)
        return length;
    return r;
}

float Mathf::InverseLerp(float a, float b, float value)
{
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}
} // namespace BrumeEngine
