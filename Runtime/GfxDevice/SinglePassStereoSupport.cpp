#include "Runtime/GfxDevice/SinglePassStereoSupport.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
constexpr int kOffProjection = 0;
constexpr int kOffView = 128;
constexpr int kOffInvView = 256;
constexpr int kOffViewProj = 384;
constexpr int kOffCameraProjection = 512;
constexpr int kOffCameraInvProjection = 640;
constexpr int kOffWorldToCamera = 768;
constexpr int kOffCameraToWorld = 896;
constexpr int kOffCameraPosition = 1024;
constexpr int kOffScaleOffset = 1056;

// Eye 2 (mono) uses eye 0's slot.
inline int EyeSlot(int eye)
{
    return eye == 1 ? 1 : 0;
}
// An eye outside 0-2 is refused rather than indexing a third slot.
inline bool ValidEye(int eye)
{
    return eye >= 0 && eye <= 2;
}
} // namespace

DefaultGfxDeviceImpl& DefaultGfxDeviceImpl::Shared()
{
    static DefaultGfxDeviceImpl s_Impl;
    return s_Impl;
}

SinglePassStereoSupport::SinglePassStereoSupport()
{
    std::memset(m_ConstantData, 0, sizeof(m_ConstantData));
    std::memset(m_SavedConstantData, 0, sizeof(m_SavedConstantData));
    for (int e = 0; e < 2; ++e)
    {
        m_Viewports[e] = RectInt();
        m_ScissorRects[e] = RectInt();
        for (Matrix4x4f* m : {m_Projection, m_View, m_ViewProjection, m_CameraProjection, m_CameraInvProjection,
                              m_WorldToCamera, m_CameraToWorld, m_ProjectionAsSet})
            m[e].SetIdentity();
    }
    m_CurrentEye = 2;
    m_Impl = &DefaultGfxDeviceImpl::Shared();
    m_Device = nullptr;
    m_MonoToBothEyes = false;
    m_ConstantsSaved = false;
    m_InstancingFlag = true;
}

void SinglePassStereoSupport::WriteMatrix(int block, int offset, const Matrix4x4f& m)
{
    std::memcpy(m_ConstantData[block] + offset, m.m_Data, 64);
}

void SinglePassStereoSupport::WriteVector(int block, int offset, const float v[4])
{
    std::memcpy(m_ConstantData[block] + offset, v, 16);
}

Matrix4x4f SinglePassStereoSupport::ReadMatrix(int block, int offset) const
{
    Matrix4x4f m;
    std::memcpy(m.m_Data, m_ConstantData[block] + offset, 64);
    return m;
}

void SinglePassStereoSupport::Init(ISinglePassStereoImpl* implementation, GfxDevice* device)
{
    if (implementation != nullptr)
        m_Impl = implementation;
    m_Device = device;
    const float scaleOffsets[2][2][4] = {{{1, 1, 0, 0}, {1, 1, 0, 0}}, {{0.5f, 1, 0, 0}, {0.5f, 1, 0.5f, 0}}};
    static const char* const kBlockNames[2] = {"BrumeStereoGlobals", "BrumeStereoGlobals_LeftRight"};
    for (int block = 0; block < 2; ++block)
    {
        WriteVector(block, kOffScaleOffset, scaleOffsets[block][0]);
        WriteVector(block, kOffScaleOffset + 16, scaleOffsets[block][1]);
        m_Impl->CreateStereoConstantBuffer(block, ShaderPropertyName::IdFromString(kBlockNames[block]),
                                           kStereoConstantBlockSize, m_ConstantData[block]);
    }
    if (device == nullptr)
        return;
    const int leftRight = ShaderPropertyName::IdFromString("BrumeStereoGlobals_LeftRight");
    device->SetStereoConstantBufferSubstitution(leftRight, leftRight,
                                                ShaderPropertyName::IdFromString("BrumeStereoGlobals"),
                                                kStereoConstantBlockSize);
    if (m_Impl->m_UseEyeIndicesArray)
    {
        const float zeros[8] = {};
        const float indices[8] = {0, 0, 0, 0, 1, 1, 1, 1};
        const int pair = ShaderPropertyName::IdFromString("BrumeStereoEyeIndices_LeftRight");
        device->UpdateConstantBuffer(ShaderPropertyName::IdFromString("BrumeStereoEyeIndices"), zeros, 32);
        const float firstHalf[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        device->UpdateConstantBuffer(pair, firstHalf, 32);
        device->UpdateConstantBuffer(pair, indices, 32);
        device->SetStereoConstantBufferSubstitution(pair, pair,
                                                    ShaderPropertyName::IdFromString("BrumeStereoEyeIndices"), 32);
    }
    else
    {
        const int32_t zeros[4] = {};
        const int32_t left[4] = {0, 0, 0, 0};
        const int32_t right[4] = {1, 0, 0, 0};
        const int leftID = ShaderPropertyName::IdFromString("BrumeEyeIndex_Left");
        const int rightID = ShaderPropertyName::IdFromString("BrumeEyeIndex_Right");
        device->UpdateConstantBuffer(ShaderPropertyName::IdFromString("BrumeStereoEyeIndex"), zeros, 16);
        device->UpdateConstantBuffer(leftID, left, 16);
        device->UpdateConstantBuffer(rightID, right, 16);
        device->SetStereoConstantBufferSubstitution(leftID, rightID,
                                                    ShaderPropertyName::IdFromString("BrumeStereoEyeIndex"), 16);
    }
    device->SetSinglePassStereo(0);
    m_CurrentEye = 2;
    device->SetStereoEyeMask(3);
    m_ConstantsSaved = false;
}

void SinglePassStereoSupport::SetSinglePassStereo(int mode)
{
    if (mode == 0)
    {
        if (m_Device->m_SinglePassStereoMode == 1)
            m_Impl->ApplyStereoViewport(m_Device->ApplyViewport());
        m_CurrentEye = 2;
    }
    else if (mode == 1)
    {
        m_Impl->ApplyStereoViewport(m_Viewports[0]);
        m_CurrentEye = 0;
    }
    else
    {
        m_CurrentEye = 0;
    }
    m_Device->m_SinglePassStereoMode = mode;
    m_Device->m_StateDirty = true;
}

bool SinglePassStereoSupport::StoreStereoMatrix(int eye, int kind, const Matrix4x4f& m)
{
    if (!ValidEye(eye))
    {
        LOG_ERROR("Invalid param to SetStereoMatrix()");
        return false;
    }
    const int e = EyeSlot(eye);
    switch (kind)
    {
    case kShaderMatProj:
        m_ProjectionAsSet[e] = m;
        m_Projection[e] = m;
        m_Device->CalculateDeviceProjection(m_Projection[e], GetGraphicsCaps().usesNativeDepthRange,
                                            m_Device->GetInvertProjectionMatrix());
        break;
    case kShaderMatView:
        m_View[e] = m;
        UpdateStereoViewProjection(eye, false);
        break;
    case kShaderMatWorldToCamera: m_WorldToCamera[e] = m; break;
    case kShaderMatCameraToWorld: m_CameraToWorld[e] = m; break;
    case kShaderMatCameraProjection: m_CameraProjection[e] = m; break;
    case kShaderMatCameraInvProjection: m_CameraInvProjection[e] = m; break;
    default: LOG_ERROR("Trying to set an unsupported stereo matrix."); return false;
    }
    if (eye == 2 && m_MonoToBothEyes)
    {
        m_View[0] = m;
        UpdateStereoViewProjection(0, false);
        m_View[1] = m;
        UpdateStereoViewProjection(1, false);
    }
    return true;
}

void SinglePassStereoSupport::UploadStereoMatrix(int eye, int kind, const Matrix4x4f& m)
{
    if (!ValidEye(eye))
    {
        LOG_ERROR("Invalid param to SetStereoMatrix()");
        return;
    }
    const int b = eye == 2 ? 0 : 1;
    const int e = EyeSlot(eye);
    const int o = 64 * e;
    switch (kind)
    {
    case kShaderMatProj:
    {
        Matrix4x4f converted = m;
        m_Device->CalculateDeviceProjection(converted, GetGraphicsCaps().usesNativeDepthRange,
                                            m_Device->GetInvertProjectionMatrix());
        WriteMatrix(b, kOffProjection + o, converted);
        m_Impl->UpdateStereoConstantMatrix(b, kOffProjection + o, m_ConstantData[b] + kOffProjection + o);
        break;
    }
    case kShaderMatView:
    {
        WriteMatrix(b, kOffView + o, m);
        Matrix4x4f inverse;
        m.InvertAffine(inverse);
        WriteMatrix(b, kOffInvView + o, inverse);
        m_Impl->UpdateStereoConstantMatrix(b, kOffView + o, m_ConstantData[b] + kOffView + o);
        m_Impl->UpdateStereoConstantMatrix(b, kOffInvView + o, m_ConstantData[b] + kOffInvView + o);
        UpdateStereoViewProjection(eye, false);
        break;
    }
    case kShaderMatWorldToCamera:
    case kShaderMatCameraProjection:
    case kShaderMatCameraInvProjection:
    {
        const int base = kind == kShaderMatWorldToCamera      ? kOffWorldToCamera
                         : kind == kShaderMatCameraProjection ? kOffCameraProjection
                                                              : kOffCameraInvProjection;
        WriteMatrix(b, base + o, m);
        m_Impl->UpdateStereoConstantMatrix(b, base + o, m_ConstantData[b] + base + o);
        break;
    }
    case kShaderMatCameraToWorld:
    {
        WriteMatrix(b, kOffCameraToWorld + o, m);
        const float position[4] = {m[12], m[13], m[14], 1.0f};
        WriteVector(b, kOffCameraPosition + 16 * e, position);
        m_Impl->UpdateStereoConstantMatrix(b, kOffCameraToWorld + o, m_ConstantData[b] + kOffCameraToWorld + o);
        m_Impl->UpdateStereoConstantVector(b, kOffCameraPosition + 16 * e,
                                           m_ConstantData[b] + kOffCameraPosition + 16 * e);
        break;
    }
    default: LOG_ERROR("Invalid param to SetStereoMatrix()"); break;
    }
}

void SinglePassStereoSupport::GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const
{
    if (!ValidEye(eye))
    {
        LOG_ERROR("Trying to get an unsupported stereo matrix.");
        return;
    }
    const int e = EyeSlot(eye);
    switch (kind)
    {
    case kShaderMatProj: out = m_ProjectionAsSet[e]; break;
    case kShaderMatView: out = m_View[e]; break;
    case kShaderMatViewProj: out = m_ViewProjection[e]; break;
    case kShaderMatWorldToCamera: out = m_WorldToCamera[e]; break;
    case kShaderMatCameraToWorld: out = m_CameraToWorld[e]; break;
    case kShaderMatCameraProjection: out = m_CameraProjection[e]; break;
    case kShaderMatCameraInvProjection: out = m_CameraInvProjection[e]; break;
    default: LOG_ERROR("Trying to get an unsupported stereo matrix."); break;
    }
}

void SinglePassStereoSupport::UpdateStereoViewProjection(int eye, bool cpuOnly)
{
    if (!ValidEye(eye))
        return;
    const int e = EyeSlot(eye);
    MultiplyMatrices4x4(m_Projection[e], m_View[e], m_ViewProjection[e]);
    if (cpuOnly)
        return;
    const int b = eye == 2 ? 0 : 1;
    const int o = 64 * e;
    Matrix4x4f vp;
    MultiplyMatrices4x4(ReadMatrix(b, kOffProjection + o), ReadMatrix(b, kOffView + o), vp);
    WriteMatrix(b, kOffViewProj + o, vp);
    m_Impl->UpdateStereoConstantMatrix(b, kOffViewProj + o, m_ConstantData[b] + kOffViewProj + o);
}

void SinglePassStereoSupport::SetStereoViewport(int eye, const RectInt& rect, bool storeOnly)
{
    if (!ValidEye(eye))
    {
        LOG_ERROR("Invalid eye %d for a stereo viewport", eye);
        return;
    }
    m_Viewports[EyeSlot(eye)] = rect;
    if (!storeOnly && m_Device != nullptr && m_Device->m_SinglePassStereoMode == 1 && eye == m_CurrentEye)
        m_Impl->ApplyStereoViewport(rect);
}

RectInt SinglePassStereoSupport::GetStereoViewport(int eye) const
{
    return ValidEye(eye) ? m_Viewports[EyeSlot(eye)] : RectInt();
}

void SinglePassStereoSupport::SetStereoScissorRects(const RectInt rects[2])
{
    m_Impl->OnStereoScissorRectsChanged(rects);
    m_ScissorRects[0] = rects[0];
    m_ScissorRects[1] = rects[1];
    m_Impl->ApplyStereoScissorRect(m_ScissorRects[EyeSlot(m_CurrentEye)]);
}

RectInt SinglePassStereoSupport::GetStereoScissorRect(int eye) const
{
    return ValidEye(eye) ? m_ScissorRects[EyeSlot(eye)] : RectInt();
}

void SinglePassStereoSupport::SaveStereoConstants()
{
    std::memcpy(m_SavedConstantData, m_ConstantData[1], kStereoConstantBlockSize);
    m_ConstantsSaved = true;
}

void SinglePassStereoSupport::RestoreStereoConstants()
{
    std::memcpy(m_ConstantData[1], m_SavedConstantData, kStereoConstantBlockSize);
    m_Impl->UpdateStereoConstantBuffer(1, m_SavedConstantData);
    m_ConstantsSaved = false;
}

void SinglePassStereoSupport::UploadMonoProjection()
{
    WriteMatrix(0, kOffProjection, m_Device->GetBuiltinParamValues().matrices[kShaderMatProj]);
    m_Impl->UpdateStereoConstantMatrix(0, kOffProjection, m_ConstantData[0] + kOffProjection);
}

void SinglePassStereoSupport::UploadMonoViewMatrices()
{
    const BuiltinShaderValueBlock& b = m_Device->GetBuiltinParamValues();
    WriteMatrix(0, kOffView, b.matrices[kShaderMatView]);
    WriteMatrix(0, kOffInvView, b.matrices[kShaderMatInvView]);
    WriteMatrix(0, kOffViewProj, b.matrices[kShaderMatViewProj]);
    m_Impl->UpdateStereoConstantMatrix(0, kOffView, m_ConstantData[0] + kOffView);
    m_Impl->UpdateStereoConstantMatrix(0, kOffInvView, m_ConstantData[0] + kOffInvView);
    m_Impl->UpdateStereoConstantMatrix(0, kOffViewProj, m_ConstantData[0] + kOffViewProj);
}

void SinglePassStereoSupport::UploadMonoViewProjection()
{
    WriteMatrix(0, kOffViewProj, m_Device->GetBuiltinParamValues().matrices[kShaderMatViewProj]);
    m_Impl->UpdateStereoConstantMatrix(0, kOffViewProj, m_ConstantData[0] + kOffViewProj);
}

void SinglePassStereoSupport::UploadMonoProjectionAndViewProjection()
{
    UploadMonoProjection();
    UploadMonoViewProjection();
}

void SinglePassStereoSupport::SwitchStereoEye()
{
    m_CurrentEye = m_CurrentEye == 0 ? 1 : 0;
    m_Impl->ApplyStereoViewport(m_Viewports[m_CurrentEye]);
    if (m_Device->IsScissorEnabled())
        m_Impl->ApplyStereoScissorRect(m_ScissorRects[m_CurrentEye]);
    m_Impl->SetStereoEye(m_CurrentEye, true);
}

void SinglePassStereoSupport::BeforeStereoDraw()
{
    const int mask = m_Device->GetStereoEyeMask();
    const int mode = m_Device->m_SinglePassStereoMode;
    if (mask != 3 && (mode == 2 || mode == 3))
    {
        m_InstancingFlag = mask != 1;
        const int x = (mask & 1) != 0 ? 1 : 0;
        const Matrix4x4f zero = Matrix4x4f(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        m_Impl->UpdateStereoConstantMatrix(1, kOffProjection + 64 * x, zero.m_Data);
        m_Impl->UpdateStereoConstantMatrix(1, kOffViewProj + 64 * x, zero.m_Data);
        if (mask == 2)
        {
            m_Impl->ApplyStereoViewport(m_Viewports[1]);
            if (m_Device->IsScissorEnabled())
                m_Impl->ApplyStereoScissorRect(m_ScissorRects[1]);
        }
    }
    m_Impl->SetStereoEye(m_CurrentEye, false);
}

void SinglePassStereoSupport::StereoDraw(const void* drawArguments)
{
    const int mode = m_Device->m_SinglePassStereoMode;
    if (mode == 0 || mode == 3)
    {
        m_Impl->DrawStereo(drawArguments, false);
        return;
    }
    if (mode == 2)
    {
        m_Impl->DrawStereo(drawArguments, m_InstancingFlag);
        return;
    }
    if (mode != 1)
        return;
    // No native plug-in claims the single-draw extension in this system.
    const int mask = m_Device->GetStereoEyeMask();
    const int currentBit = m_CurrentEye == 0 ? 1 : 2;
    const int otherBit = currentBit == 1 ? 2 : 1;
    if ((mask & currentBit) != 0)
        m_Impl->DrawStereo(drawArguments, false);
    if ((mask & otherBit) != 0)
    {
        SwitchStereoEye();
        m_Impl->DrawStereo(drawArguments, false);
    }
}

void SinglePassStereoSupport::AfterStereoDraw()
{
    const int mask = m_Device->GetStereoEyeMask();
    const int mode = m_Device->m_SinglePassStereoMode;
    if (mask == 3 || (mode != 2 && mode != 3))
        return;
    m_InstancingFlag = true;
    const int x = (mask & 1) != 0 ? 1 : 0;
    m_Impl->UpdateStereoConstantMatrix(1, kOffProjection + 64 * x, m_ConstantData[1] + kOffProjection + 64 * x);
    m_Impl->UpdateStereoConstantMatrix(1, kOffViewProj + 64 * x, m_ConstantData[1] + kOffViewProj + 64 * x);
    if (mask == 2)
    {
        m_Impl->ApplyStereoViewport(m_Viewports[0]);
        if (m_Device->IsScissorEnabled())
            m_Impl->ApplyStereoScissorRect(m_ScissorRects[0]);
    }
}
