#include "Runtime/Utilities/MetaPassCapture.h"

#include "Runtime/Camera/MetaPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Matrix4x4f.h"

bool CaptureMetaPass(int mode, Object* object, uint32_t flags, ImageReference& image, bool postProcess)
{
    const int width = image.width;
    const int height = image.height;
    RenderBufferManager& pool = GetRenderBufferManager();
    // No depth; half floats for emission, 8-bit otherwise.
    RenderTexture* target =
        pool.GetTempBufferLegacy(width, height, 0, mode == 1 ? 2 : 0, mode != 0 ? 1 : 2, 0, 1, 0);
    if (target == nullptr)
        return false;

    GfxDevice& device = GetGfxDevice();
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    const bool srgbWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(mode == 0);
    RenderTexture::MakeActiveTarget(target);
    device.Clear(7, ColorRGBAf(0, 0, 0, mode != 0 ? 1.0f : 0.0f), 1.0f, 0);

    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);

    DrawMetaPass(flags, object, mode);
    // Again in wireframe, so triangles thinner than a texel still cover it.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    DrawMetaPass(flags, object, mode);
    device.SetWireframe(wireframe);

    const bool read = device.ReadbackImage(image, 0, 0, width, height, 0, 0);
    device.SetSRGBWrite(srgbWrite);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    pool.ReleaseTempBuffer(target);
    if (beganFrame)
        device.EndFrame();
    if (postProcess)
        PostProcessGIImage(image.pixels, width, height);
    RenderTexture::MakeActiveTarget(nullptr);
    return read;
}
