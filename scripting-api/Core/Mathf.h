#pragma once
// Mathf: single-precision math of the scripting side. The rules that differ
// from a C library call (banker's rounding, the tolerance of NearlyEqual, the
// order of clamp tests, NaN behaviour) are the contract.
#include <bit>
#include <cmath>
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace BrumeEngine
{
// Limits of single precision the math statics are read from (constants:
// nothing is left to publish at class initialisation).
struct FloatLimitsInternal
{
    static constexpr float MinNormal = std::bit_cast<float>(0x00800000u);
    static constexpr float MinDenormal = std::bit_cast<float>(0x00000001u);
    static constexpr bool FlushToZero = true;
};

struct Mathf
{
    // Class initialisation is constant: the smallest normal single, as
    // denormals are flushed.
    static constexpr float Epsilon = FloatLimitsInternal::FlushToZero ? FloatLimitsInternal::MinNormal : FloatLimitsInternal::MinDenormal;

    static int32_t ClosestPowerOfTwo(int32_t value); // internal call
    static float GammaToLinearSpace(float value);    // internal call
    static float LinearToGammaSpace(float value);    // internal call

    static float Sin(float f) { return static_cast<float>(std::sin(static_cast<double>(f))); }
    static float Cos(float f) { return static_cast<float>(std::cos(static_cast<double>(f))); }
    static float Tan(float f) { return static_cast<float>(std::tan(static_cast<double>(f))); }
    static float Acos(float f) { return static_cast<float>(std::acos(static_cast<double>(f))); }
    static float Atan(float f) { return static_cast<float>(std::atan(static_cast<double>(f))); }
    static float Atan2(float y, float x)
    {
        return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x)));
    }
    static float Sqrt(float f) { return std::sqrt(f); }
    static float Abs(float f) { return std::bit_cast<float>(std::bit_cast<uint32_t>(f) & 0x7FFFFFFFu); }
    // The smallest integer comes back unchanged.
    static int32_t Abs(int32_t value)
    {
        return value < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(value)) : value;
    }
    static float Min(float a, float b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // NullReferenceException for null; 0 when empty; a NaN element never
    // replaces the minimum.
    static float Min(sys::Array* values);
    static float Pow(float f, float p)
    {
        return static_cast<float>(std::pow(static_cast<double>(f), static_cast<double>(p)));
    }
    static float Exp(float power) { return static_cast<float>(std::exp(static_cast<double>(power))); }
    static float Log(float f) { return static_cast<float>(std::log(static_cast<double>(f))); }
    static float Log(float f, float p);
    static float Log10(float f) { return static_cast<float>(std::log10(static_cast<double>(f))); }
    static float Ceil(float f) { return std::ceil(f); }
    static float Floor(float f) { return std::floor(f); }
    static float Round(float f) { return static_cast<float>(RoundHalfEven(f)); }
    // Saturating conversions; NaN gives 0.
    static int32_t CeilToInt(float f) { return SaturateToInt(std::ceil(static_cast<double>(f))); }
    static int32_t FloorToInt(float f) { return SaturateToInt(std::floor(static_cast<double>(f))); }
    static int32_t RoundToInt(float f) { return SaturateToInt(std::trunc(RoundHalfEven(f))); }
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    static float Clamp(float value, float min, float max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max)
    {
        if (value < min)
            return min;
        if (value > max)
            return max;
        return value;
    }
    // NaN passes through.
    static float Clamp01(float value)
    {
        if (value < 0.0f)
            return 0.0f;
        if (value > 1.0f)
            return 1.0f;
        return value;
    }
    static float Lerp(float a, float b, float t);
    static float LerpUnclamped(float a, float b, float t) { return (b - a) * t + a; }
    static bool NearlyEqual(float a, float b);
    // A critically damped step towards target; the velocity is written back.
    static float DampedApproach(float current, float target, float& currentVelocity, float smoothTime, float maxSpeed,
                                float deltaTime);
    static float Repeat(float t, float length);
    static float InverseLerp(float a, float b, float value);

    // Round half to even in double precision.
    static double RoundHalfEven(float value);
    static int32_t SaturateToInt(double value);
};
} // namespace BrumeEngine
