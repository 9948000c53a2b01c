#pragma once
#include <cstdint>

#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Math/ColorRGBAf.h"

// Only r, g and b of color are used.
struct GradientColorKey
{
    ColorRGBAf color;
    float time;
};

struct GradientAlphaKey
{
    float alpha;
    float time;
};

// Colour over time on [0, 1]: up to eight colour keys and eight alpha keys.
// Entry i of m_Keys holds colour key i in r, g, b and alpha key i in a; key
// times are stored as time·65535. Once set or validated each kind has 2-8 keys
// in ascending time order.
class Gradient
{
public:
    static constexpr int kMaxKeys = 8;

    enum Mode
    {
        kModeBlend = 0,
        kModeFixed = 1,
    };

    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    int32_t m_Mode;
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Two white keys of each kind at times 0 and 1, blend mode.
    Gradient();
    ~Gradient() = default;

    // At most kMaxKeys keys are used; times are clamped to [0, 1].
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    // Readers of stored gradients call these after reading: counts above
    // kMaxKeys are cut to kMaxKeys, fewer than two keys become two equal keys
    // at 0 and 1.
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Four independent evaluations (the result of a lane never depends on
    // the others). Times outside the key range give the first or last key.
    void EvaluateBlend4(const float times[4], ColorRGBAf out[4]) const;
    void EvaluateFixed4(const float times[4], ColorRGBAf out[4]) const;
    // One time, blend or fixed by m_Mode (any non-zero mode is fixed).
    ColorRGBAf Evaluate(float time) const;
    // Blend or fixed by m_Mode (any non-zero mode is fixed), packed to 8 bits.
    void EvaluateColor4(const float times[4], ColorRGBA32 out[4]) const;

    // clamp(time, 0, 1)·65535 + 0.5, truncated; NaN gives 0.
    static uint16_t EncodeTime(float time);
};

// The particle lookup table of a gradient: at most 16 ascending times ending
// at 1.0, the colour at each, and the reciprocal of each interval so that a
// lookup needs no division. Times and reciprocals are used four at a time.
struct OptimizedGradient
{
    static constexpr int kMaxEntries = 16;

    ColorRGBA32 colors[kMaxEntries];
    float times[kMaxEntries];
    // Entry i (i >= 1) = 1 / (times[i] - times[i - 1]); entry 0 is unused.
    float reciprocals[kMaxEntries];
    int32_t count;

    static void Build(const Gradient& gradient, OptimizedGradient& out);
};
