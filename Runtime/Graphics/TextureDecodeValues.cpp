#include "Runtime/Graphics/TextureDecodeValues.h"

#include "Runtime/Math/ColorUtility.h"

namespace
{
// exp2(2.2 * log2(5)) and 2^2.2: the encodings' ranges in linear space.
constexpr float kRGBMRangeLinear = 34.493244f;
constexpr float kDoubleLDRLinear = 4.5947938f;
} // namespace

Vector4f GetTextureDecodeValues(int usageMode, bool linear)
{
    switch (usageMode)
    {
        case 2:
        case 5:
        case 9:
            return linear ? Vector4f(kRGBMRangeLinear, 2.2f, 0.0f, 1.0f) : Vector4f(5.0f, 1.0f, 0.0f, 1.0f);
        case 1:
        case 7:
            return linear ? Vector4f(kDoubleLDRLinear, 1.0f, 0.0f, 0.0f) : Vector4f(2.0f, 1.0f, 0.0f, 0.0f);
        case 4:
            return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}

Vector4f GetTextureDecodeValuesWithIntensity(int usageMode, bool linear, bool gammaIntensity, float intensity)
{
    const float i = gammaIntensity ? GammaToLinearSpace(intensity) : intensity;
    switch (usageMode)
    {
        case 0:
            return Vector4f(i, 1.0f, 0.0f, 0.0f);
        case 1:
        case 7:
        {
            const float x = 2.0f * intensity;
            return Vector4f(linear ? GammaToLinearSpace(x) : x, 1.0f, 0.0f, 0.0f);
        }
        case 2:
        case 5:
        case 9:
            if (linear)
                return Vector4f(GammaToLinearSpace(intensity) * kRGBMRangeLinear, 2.2f, 0.0f, 1.0f);
            return Vector4f(i * 5.0f, 1.0f, 0.0f, 1.0f);
        case 4:
            return Vector4f(2.0f, 1.0f, -1.0f, 0.0f);
        default:
            return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    }
}
