// Transform and projection state of the device base.
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
void RecomputeViewProjection(BuiltinShaderValueBlock& b)
{
    MultiplyMatrices4x4(b.matrices[kShaderMatProj], b.matrices[kShaderMatView], b.matrices[kShaderMatViewProj]);
}

// The device whose conventions convert projections: the backend behind a client.
const GfxDevice& ProjectionDevice(const GfxDevice& self)
{
    GfxDevice* underlying = GetUnderlyingGfxDevicePointer();
    return underlying != nullptr ? *underlying : self;
}
} // namespace

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_WorldDirty = true;
    Matrix4x4f::Copy(matrix, m_WorldMatrix);
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    SetBackfaceMode((transformType & 4) != 0);
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_WorldDirty = true;
    SetBuiltinDirty();
    BuiltinShaderValueBlock& b = m_BuiltinParamValues;
    Matrix4x4f::Copy(matrix, b.matrices[kShaderMatView]);
    matrix.InvertAffine(b.matrices[kShaderMatInvView]);
    m_WorldMatrix.SetIdentity();
    RecomputeViewProjection(b);
    m_ChangedBits |= 1;
    if (m_Stereo.GetMonoMatricesToBothEyes())
    {
        SetStereoMatrix(0, kShaderMatView, matrix);
        SetStereoMatrix(1, kShaderMatView, matrix);
    }
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    SetBuiltinDirty();
    Matrix4x4f& device = m_BuiltinParamValues.matrices[kShaderMatProj];
    Matrix4x4f::Copy(matrix, device);
    ProjectionDevice(*this).CalculateDeviceProjection(device, GetGraphicsCaps().usesNativeDepthRange,
                                                      m_InvertProjectionMatrix);
    Matrix4x4f::Copy(matrix, m_ProjectionMatrixAsSet);
    m_ChangedBits |= 2;
    if (m_Stereo.GetMonoMatricesToBothEyes())
    {
        SetStereoMatrix(0, kShaderMatProj, matrix);
        SetStereoMatrix(1, kShaderMatProj, matrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    SetBuiltinDirty();
    RecomputeViewProjection(m_BuiltinParamValues);
}

void GfxDevice::SetInvertProjectionMatrix(bool enable)
{
    if (enable == m_InvertProjectionMatrix)
        return;
    m_InvertProjectionMatrix = enable;
    m_StateDirty = true;
    m_BuiltinParamValues.vectors[kShaderVecProjectionParams].x = enable ? -1.0f : 1.0f;
    Matrix4x4f& p = m_BuiltinParamValues.matrices[kShaderMatProj];
    p[5] = -p[5];
    p[13] = -p[13];
    m_ChangedBits |= 2;
    SetBuiltinDirty();
    RecomputeViewProjection(m_BuiltinParamValues);
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix() const
{
    if (m_WorldDirty)
    {
        MultiplyMatrices4x4(m_BuiltinParamValues.matrices[kShaderMatView], m_WorldMatrix, m_WorldViewMatrix);
        m_WorldDirty = false;
    }
    return m_WorldViewMatrix;
}

const Matrix4x4f& GfxDevice::GetViewMatrix() const
{
    return m_BuiltinParamValues.matrices[kShaderMatView];
}

const Matrix4x4f& GfxDevice::GetDeviceProjectionMatrix() const
{
    return m_BuiltinParamValues.matrices[kShaderMatProj];
}

void GfxDevice::CalculateDeviceProjection(Matrix4x4f& m, bool nativeDepthRange, bool invert) const
{
    const bool reversed = GetGraphicsCaps().usesReversedZBuffer;
    if (nativeDepthRange)
    {
        if (reversed)
            for (int k : {2, 6, 10, 14})
                m[k] = -m[k];
        return;
    }
    if (invert)
        for (int k : {1, 5, 9, 13})
            m[k] = -m[k];
    const float b = reversed ? -0.5f : 0.5f;
    for (int c = 0; c < 4; ++c)
        m[4 * c + 2] = b * m[4 * c + 2] + 0.5f * m[4 * c + 3];
}

void GfxDevice::SaveState(GfxDeviceState& out) const
{
    std::memcpy(static_cast<void*>(&out.builtins), &m_BuiltinParamValues, sizeof(out.builtins));
    out.worldMatrix = m_WorldMatrix;
    out.projectionMatrixAsSet = m_ProjectionMatrixAsSet;
    out.worldViewMatrix = m_WorldViewMatrix;
    out.worldDirty = m_WorldDirty;
    out.insideFrame = m_InsideFrame;
    out.activeCubeFace = m_ActiveCubeFace;
    out.activeMipLevel = m_ActiveMipLevel;
    out.activeDepthSlice = m_ActiveDepthSlice;
    out.stereoEyeIndex = m_StereoEyeIndex;
    out.singlePassStereoMode = m_SinglePassStereoMode;
    out.stereoActiveEyeMask = m_StereoActiveEyeMask;
    out.invertProjectionMatrix = m_InvertProjectionMatrix;
    out.userBackfaceMode = m_UserBackfaceMode;
    out.forcedCullMode = m_ForcedCullMode;
    out.globalDepthBias = m_GlobalDepthBias;
    out.globalSlopeDepthBias = m_GlobalSlopeDepthBias;
    out.stateDirty = m_StateDirty;
}

void GfxDevice::RestoreState(const GfxDeviceState& s)
{
    std::memcpy(static_cast<void*>(&m_BuiltinParamValues), &s.builtins, sizeof(s.builtins));
    m_WorldMatrix = s.worldMatrix;
    m_ProjectionMatrixAsSet = s.projectionMatrixAsSet;
    m_WorldViewMatrix = s.worldViewMatrix;
    m_WorldDirty = s.worldDirty;
    m_InsideFrame = s.insideFrame;
    m_ActiveCubeFace = s.activeCubeFace;
    m_ActiveMipLevel = s.activeMipLevel;
    m_ActiveDepthSlice = s.activeDepthSlice;
    m_StereoEyeIndex = s.stereoEyeIndex;
    m_SinglePassStereoMode = s.singlePassStereoMode;
    m_StereoActiveEyeMask = s.stereoActiveEyeMask;
    m_InvertProjectionMatrix = s.invertProjectionMatrix;
    m_UserBackfaceMode = s.userBackfaceMode;
    m_ForcedCullMode = s.forcedCullMode;
    m_GlobalDepthBias = s.globalDepthBias;
    m_GlobalSlopeDepthBias = s.globalSlopeDepthBias;
    m_StateDirty = s.stateDirty;
}

void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    GfxDeviceState* state = new GfxDeviceState;
    state->builtins.Init();
    other.SaveState(*state);
    RestoreState(*state);
    delete state;
}
