#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <cstring>

#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
// Windowing factor applied to a directional light's colour (16π/17).
constexpr float kDirectionalWindow = 2.956793f;

// Basis normalisation of each band's functions.
constexpr float kNormalization0 = 0.2820948f;
constexpr float kNormalization1 = 0.48860252f;
constexpr float kNormalization2 = 1.0925485f;
constexpr float kNormalization2Z = 0.9461747f;
constexpr float kNormalization2XY = 0.54627424f;

// Normalisation times the band's convolution factor over π (1, 2/3, 1/4).
constexpr float kConvolved0 = 0.2820948f;
constexpr float kConvolved1 = 0.325735f;
constexpr float kConvolved2 = 0.273137f;
constexpr float kConvolved2Z = 0.078848f;
constexpr float kConvolved2XY = 0.136569f;

// Built-in vector properties "brume_SHAr" ... "brume_SHC".
constexpr int kFirstBuiltinSHProperty = 67;
} // namespace

void SphericalHarmonicsL2::SetZero()
{
    for (float& c : sh)
        c = 0.0f;
}

SphericalHarmonicsL2& SphericalHarmonicsL2::operator+=(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < 3 * kCoefficients; ++i)
        sh[i] += other.sh[i];
    return *this;
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < 3 * kCoefficients; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddAmbient(const float color[3])
{
    for (int channel = 0; channel < 3; ++channel)
        GetCoefficient(channel, 0) += color[channel];
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& direction, const float color[3])
{
    const float x = direction.x, y = direction.y, z = direction.z;
    const float basis[kCoefficients] = {
        1.0f, y, z, x, x * y, y * z, z * z - 1.0f / 3.0f, x * z, x * x - y * y,
    };
    const float factors[kCoefficients][2] = {
        {kNormalization0, kConvolved0},     {kNormalization1, kConvolved1},   {kNormalization1, kConvolved1},
        {kNormalization1, kConvolved1},     {kNormalization2, kConvolved2},   {kNormalization2, kConvolved2},
        {kNormalization2Z, kConvolved2Z},   {kNormalization2, kConvolved2},   {kNormalization2XY, kConvolved2XY},
    };
    for (int channel = 0; channel < 3; ++channel)
    {
        const float light = color[channel] * kDirectionalWindow;
        for (int i = 0; i < kCoefficients; ++i)
        {
            float added = light * factors[i][0] * factors[i][1];
            if (i != 0)
                added *= basis[i];
            GetCoefficient(channel, i) += added;
        }
    }
}

void SphericalHarmonicsL2::GetShaderConstants(Vector4f out[kShaderVectors]) const
{
    for (int channel = 0; channel < 3; ++channel)
    {
        const float* c = &sh[channel * kCoefficients];
        out[channel] = Vector4f(c[3], c[1], c[2], c[0] - c[6]);
        out[3 + channel] = Vector4f(c[4], c[5], 3.0f * c[6], c[7]);
    }
    out[6] = Vector4f(GetCoefficient(0, 8), GetCoefficient(1, 8), GetCoefficient(2, 8), 1.0f);
}

void SphericalHarmonicsL2::GetShaderConstantsFromSheet(const ShaderPropertySheet* sheet, Vector4f out[kShaderVectors])
{
    for (int i = 0; i < kShaderVectors; ++i)
        out[i] = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    out[kShaderVectors - 1].w = 1.0f;
    if (sheet == nullptr)
        return;

    for (int i = sheet->m_Offsets[kShaderPropVector]; i < sheet->m_Offsets[kShaderPropVector + 1]; ++i)
    {
        const int32_t name = sheet->m_Names[i];
        if ((name & ShaderPropertySheet::kBuiltinNameBit) == 0)
            continue;
        const int index = (name & (ShaderPropertySheet::kBuiltinNameBit - 1)) - kFirstBuiltinSHProperty;
        if (index < 0 || index >= kShaderVectors)
            continue;
        const uint32_t offset = sheet->m_Descriptors[i] & ShaderPropertySheet::kValueOffsetMask;
        std::memcpy(&out[index], sheet->m_Values.data() + offset, sizeof(Vector4f));
    }
}
