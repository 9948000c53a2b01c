#pragma once
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Math/Vector4f.h"

class ShaderPropertySheet;

// Second-order spherical-harmonic lighting: nine coefficients per colour
// channel (red 0-8, green 0-8, blue 0-8). Within a channel: 0 constant; 1, 2, 3
// the linear terms in y, z, x; 4 xy, 5 yz, 6 the z² term, 7 xz, 8 x² - y².
// Stored already multiplied by the basis normalisation and the cosine-lobe
// convolution, so shaders evaluate irradiance with no further constants.
class SphericalHarmonicsL2
{
public:
    static constexpr int kCoefficients = 9;
    static constexpr int kShaderVectors = 7;

    float sh[3 * kCoefficients];

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficients + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficients + index]; }

    void SetZero();
    SphericalHarmonicsL2& operator+=(const SphericalHarmonicsL2& other);
    // this += other·weight.
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // color: r, g, b.
    void AddAmbient(const float color[3]);
    // direction: unit vector; color: r, g, b.
    void AddDirectionalLight(const Vector3f& direction, const float color[3]);

    // The seven shader vectors "brume_SHAr", "brume_SHAg", "brume_SHAb",
    // "brume_SHBr", "brume_SHBg", "brume_SHBb", "brume_SHC".
    void GetShaderConstants(Vector4f out[kShaderVectors]) const;
    // The default shader form (all zeros, last w = 1), overwritten by every
    // one of the seven built-in vectors the sheet holds; sheet may be null.
    static void GetShaderConstantsFromSheet(const ShaderPropertySheet* sheet, Vector4f out[kShaderVectors]);
};
