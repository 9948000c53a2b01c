#pragma once
// Per-eye matrices, viewports, scissors and the two stereo constant blocks of
// a device. Eyes: 0 left, 1 right, 2 mono (uses eye 0's slot).
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Matrix4x4f.h"

class GfxDevice;

// Backend side of single-pass stereo (a second base of the backends).
class ISinglePassStereoImpl
{
public:
    virtual void ApplyStereoViewport(const RectInt& rect) = 0;
    virtual void OnStereoScissorRectsChanged(const RectInt rects[2]) = 0;
    virtual void ApplyStereoScissorRect(const RectInt& rect) = 0;
    virtual void SetStereoEye(int eye, bool fromDrawSwitch) = 0;
    virtual void CreateStereoConstantBuffer(int block, int nameID, int size, const void* data) = 0;
    virtual void UpdateStereoConstantBuffer(int block, const void* data) = 0;
    virtual void UpdateStereoConstantMatrix(int block, int offset, const void* data) = 0;
    virtual void UpdateStereoConstantVector(int block, int offset, const void* data) = 0;
    virtual void DrawStereo(const void* drawArguments, bool instancing) = 0;

    // Selects the eye-index buffer layout set up by SinglePassStereoSupport::Init.
    bool m_UseEyeIndicesArray = false;

protected:
    ~ISinglePassStereoImpl() = default;
};

// The do-nothing implementation shared by devices without stereo.
class DefaultGfxDeviceImpl final : public ISinglePassStereoImpl
{
public:
    void ApplyStereoViewport(const RectInt&) override {}
    void OnStereoScissorRectsChanged(const RectInt[2]) override {}
    void ApplyStereoScissorRect(const RectInt&) override {}
    void SetStereoEye(int, bool) override {}
    void CreateStereoConstantBuffer(int, int, int, const void*) override {}
    void UpdateStereoConstantBuffer(int, const void*) override {}
    void UpdateStereoConstantMatrix(int, int, const void*) override {}
    void UpdateStereoConstantVector(int, int, const void*) override {}
    void DrawStereo(const void*, bool) override {}
    static DefaultGfxDeviceImpl& Shared();
};

constexpr int kStereoConstantBlockSize = 1088;

class SinglePassStereoSupport
{
public:
    SinglePassStereoSupport();

    void Init(ISinglePassStereoImpl* implementation, GfxDevice* device);
    void SetSinglePassStereo(int mode);
    // Returns false (and logs) for an unsupported kind.
    bool StoreStereoMatrix(int eye, int kind, const Matrix4x4f& matrix);
    void UploadStereoMatrix(int eye, int kind, const Matrix4x4f& matrix);
    void GetStereoMatrix(int eye, int kind, Matrix4x4f& out) const;
    void UpdateStereoViewProjection(int eye, bool cpuOnly);
    void SetStereoViewport(int eye, const RectInt& rect, bool storeOnly);
    RectInt GetStereoViewport(int eye) const;
    void SetStereoScissorRects(const RectInt rects[2]);
    RectInt GetStereoScissorRect(int eye) const;
    void SetMonoMatricesToBothEyes(bool enable) { m_MonoToBothEyes = enable; }
    bool GetMonoMatricesToBothEyes() const { return m_MonoToBothEyes; }
    int GetCurrentStereoEye() const { return m_CurrentEye; }
    const uint8_t* GetStereoConstantData(int block) const { return m_ConstantData[block]; }
    void SaveStereoConstants();
    void RestoreStereoConstants();
    bool AreConstantsSaved() const { return m_ConstantsSaved; }
    void UploadMonoProjection();
    void UploadMonoViewMatrices();
    void UploadMonoViewProjection();
    void UploadMonoProjectionAndViewProjection();
    void BeforeStereoDraw();
    void StereoDraw(const void* drawArguments);
    void AfterStereoDraw();
    ISinglePassStereoImpl* GetImplementation() const { return m_Impl; }

private:
    void WriteMatrix(int block, int offset, const Matrix4x4f& m);
    void WriteVector(int block, int offset, const float v[4]);
    Matrix4x4f ReadMatrix(int block, int offset) const;
    void SwitchStereoEye();

    alignas(16) uint8_t m_ConstantData[2][kStereoConstantBlockSize];
    alignas(16) uint8_t m_SavedConstantData[kStereoConstantBlockSize];
    RectInt m_Viewports[2];
    RectInt m_ScissorRects[2];
    Matrix4x4f m_Projection[2];      // converted
    Matrix4x4f m_View[2];
    Matrix4x4f m_ViewProjection[2];
    Matrix4x4f m_CameraProjection[2];
    Matrix4x4f m_CameraInvProjection[2];
    Matrix4x4f m_WorldToCamera[2];
    Matrix4x4f m_CameraToWorld[2];
    Matrix4x4f m_ProjectionAsSet[2];
    int32_t m_CurrentEye;
    ISinglePassStereoImpl* m_Impl;
    GfxDevice* m_Device;
    bool m_MonoToBothEyes;
    bool m_ConstantsSaved;
    bool m_InstancingFlag;
};
