#pragma once
// A texture's sampling settings, the two process-wide anisotropy limits and
// the one routine that turns the settings into device sampler parameters.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDevice;

struct GLTextureSettings
{
    int32_t m_FilterMode = 1; // 0 point, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // 0 turns anisotropy off
    float m_MipBias = 0.0f;
    int32_t m_WrapU = 0, m_WrapV = 0, m_WrapW = 0; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once

    void Reset() { *this = GLTextureSettings(); }
    // Filter into 0..2, wraps into 0..3.
    void CheckConsistency();
    // Point filtering when the format cannot be filtered on this device.
    void RestrictFilterForTextureFormat(int32_t textureFormat);
    void RestrictFilterForRenderTextureFormat(int32_t renderTextureFormat);
    void ApplyToDevice(GfxDevice& device, TextureID texture, int dimension, bool hasMips, int sRGBSampling,
                       int samplingMode, bool nonPowerOfTwo) const;
    void Apply(TextureID texture, int dimension, bool hasMips, int sRGBSampling, int samplingMode,
               bool nonPowerOfTwo) const;
    // The record as the device receives it.
    GfxTextureSamplerSettings MakeSamplerSettings(int dimension, bool hasMips, int sRGBSampling, int samplingMode,
                                                  bool nonPowerOfTwo) const;

    bool operator==(const GLTextureSettings& o) const
    {
        return m_FilterMode == o.m_FilterMode && m_Aniso == o.m_Aniso && m_MipBias == o.m_MipBias &&
               m_WrapU == o.m_WrapU && m_WrapV == o.m_WrapV && m_WrapW == o.m_WrapW;
    }

    // "GLTextureSettings" version 2; version 1 stored one "m_WrapMode".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "GLTextureSettings"; }
};

// Stored as given; values outside 1..16 are reported, not corrected.
void SetGlobalAnisoLimits(int minimum, int maximum);
void GetGlobalAnisoLimits(int& minimum, int& maximum);
