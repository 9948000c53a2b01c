// Clear of a 256x256 render target through the OpenGL ES device plus a
// read-back through its GL layer, against the same GL calls made directly on
// the EGL context (a framebuffer with one texture, glClear, glReadPixels).
// Each iteration runs both, each timed alone, and the counters give frames
// per second of both and their ratio (device / direct) so the ratio holds on
// a noisy machine.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "Classes/RenderingAPI.h"
#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLContextTable.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/bench/PairedFrames.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Math/ColorRGBAf.h"

namespace
{
constexpr int kSize = 256;

struct DirectTarget
{
    GLuint texture = 0, framebuffer = 0;
    DirectTarget()
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, kSize, kSize);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    }
    ~DirectTarget()
    {
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
    }
    void Frame(float shade, uint8_t* pixels) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kSize, kSize);
        glClearColor(shade, 0.5f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    }
};

void BM_ClearAndReadBack(benchmark::State& state)
{
    SetShellRenderingAPI(3);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    RenderSurfaceHandle color =
        device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, 2, kFormatR8G8B8A8_UNorm, 0);
    GfxRenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    GfxRenderTargetSetup other = setup; // alternate targets so every frame switches
    RenderSurfaceHandle second =
        device->CreateRenderColorSurface(device->CreateTextureID(), kSize, kSize, 1, 1, 2, kFormatR8G8B8A8_UNorm, 0);
    other.color[0] = second;
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * 4);
    GLDispatch& api = device->Api();

    auto ours = [&](int frame) {
        const GfxRenderTargetSetup& target = (frame & 1) ? other : setup;
        device->SetRenderTargets(target);
        device->Clear(kClearColor, ColorRGBAf(float(frame & 255) / 255.0f, 0.5f, 0.25f, 1.0f), 1.0f, 0);
        const GLContextObject framebuffer = device->Framebuffers().GetFramebuffer(target);
        api.BindFramebuffer(1, framebuffer.name, framebuffer.context);
        api.glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    };
    // The peer on the same context, with its GL state left alone by the
    // device between the two runs.
    DirectTarget directTargets[2];
    auto direct = [&](int frame) { directTargets[frame & 1].Frame(float(frame & 255) / 255.0f, pixels.data()); };

    RunPairedFrames(state, *device, 20, [&](int frame) {
        ours(frame);
        benchmark::DoNotOptimize(pixels.data());
    }, direct);
    device->SetRenderTargets(device->Framebuffers().DefaultSetup());
    device->DestroyRenderSurface(color);
    device->DestroyRenderSurface(second);
    delete device;
    SetShellRenderingAPI(0);
}
BENCHMARK(BM_ClearAndReadBack)->Unit(benchmark::kMicrosecond)->MinTime(2.0);
} // namespace
