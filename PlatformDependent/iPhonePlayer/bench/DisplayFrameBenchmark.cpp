// One 1280 x 720 frame of the main display: clear, a textured draw through
// the OpenGL ES device, and the display manager's present, against the same
// GL work made directly on the EGL context (a framebuffer over a renderbuffer
// of the screen's size, one program, one texture). Both runs end with
// glFinish so the GPU work is inside their timings; the counters give frames
// per second of both and their ratio (device / direct).

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <vector>

#include "Classes/RenderingAPI.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/EngineSurfaces.h"
#include "PlatformDependent/iPhonePlayer/PlayerEntry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/bench/PairedFrames.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "platform/opengles/EAGLContext.h"

namespace
{
constexpr int kWidth = 1280, kHeight = 720;

std::vector<uint8_t> Texels()
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t c[4] = {uint8_t(i * 16), uint8_t(255 - i * 16), 128, 255};
        texels.insert(texels.end(), c, c + 4);
    }
    return texels;
}

GLuint Compile(GLenum stage, const char* text)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The same frame's GL calls without the engine.
struct DirectFrame
{
    GLuint renderbuffer = 0, framebuffer = 0, program = 0, texture = 0, vertices = 0, vertexArray = 0;
    DirectFrame()
    {
        glGenRenderbuffers(1, &renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
        const GLuint vs = Compile(GL_VERTEX_SHADER, "#version 300 es\n"
                                                    "layout(location=0) in highp vec2 p;\n"
                                                    "layout(location=1) in highp vec2 t;\nout highp vec2 uv;\n"
                                                    "void main() { uv = t; gl_Position = vec4(p, 0.0, 1.0); }\n");
        const GLuint fs = Compile(GL_FRAGMENT_SHADER, "#version 300 es\n"
                                                      "uniform lowp sampler2D tex;\nin highp vec2 uv;\n"
                                                      "out mediump vec4 color;\n"
                                                      "void main() { color = texture(tex, uv); }\n");
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 4, 4);
        const std::vector<uint8_t> texels = Texels();
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        const float quad[24] = {-1, -1, 0, 0, -1, 1, 0, 1, 1, 1, 1, 1, -1, -1, 0, 0, 1, 1, 1, 1, 1, -1, 1, 0};
        glGenVertexArrays(1, &vertexArray);
        glBindVertexArray(vertexArray);
        glGenBuffers(1, &vertices);
        glBindBuffer(GL_ARRAY_BUFFER, vertices);
        glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 16, reinterpret_cast<const void*>(8));
        glBindVertexArray(0);
    }
    ~DirectFrame()
    {
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteBuffers(1, &vertices);
        glDeleteTextures(1, &texture);
        glDeleteProgram(program);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteRenderbuffers(1, &renderbuffer);
    }
    void Draw(float shade) const
    {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(shade, 0.25f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glBindVertexArray(0);
        glFinish();
    }
};

void BM_DisplayFrame(benchmark::State& state)
{
    if (!EAGLIsAvailable())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    SetShellRenderingAPI(3);
    VirtualFileSystem::Create();
    DisplayManager::Initialize();
    InitRenderingGLES();
    DisplayConnection& main = *DisplayManager::Instance().mainDisplay();
    // The main screen: 640 x 360 points at scale 2.
    UIWindow* window = new UIWindow(CGRect{0, 0, 640, 360});
    UIView* view = new UIView(CGRect{0, 0, 640, 360}, true);
    view->SetContentScaleFactor(2.0f);
    main.createWithWindow(window, view);
    RenderingSurfaceParams params = {};
    params.renderWidth = params.renderHeight = -1;
    main.recreateSurface(params);
    GfxDeviceGLES* device = static_cast<GfxDeviceGLES*>(CreateGfxDeviceGLES(kGfxRendererOpenGLES3x));
    if (device == nullptr)
    {
        state.SkipWithError("no OpenGL ES device");
        return;
    }
    main.recreateSurface(params);
    AfterMainSurfaceRecreated(main.surface()->engineColorBuffer, main.surface()->engineDepthBuffer);
    {
        TexturedQuadScene scene(*device);
        const TextureID texture = device->CreateTextureID();
        const std::vector<uint8_t> texels = Texels();
        device->UploadTexture2D(texture, 2, texels.data(), int(texels.size()), 4, 4, kFormatR8G8B8A8_UNorm, 1, 0,
                                0);
        auto ours = [&](int frame) {
            device->BeginFrame();
            device->SetViewport(RectInt{0, 0, kWidth, kHeight});
            device->Clear(kClearColor | kClearDepth, ColorRGBAf(float(frame & 255) / 255.0f, 0.25f, 0.0f, 1.0f), 1.0f,
                          0);
            scene.Draw(texture);
            device->EndFrame();
            DisplayManager::Instance().present();
            device->Api().glFinish();
        };
        const DirectFrame peer;
        auto direct = [&](int frame) { peer.Draw(float(frame & 255) / 255.0f); };

        RunPairedFrames(state, *device, 10, ours, direct);
        device->DeleteTexture(texture);
    }
    DestroyEngineBuffersAllDisplays();
    delete device;
    DisplayManager::Destroy();
    delete view;
    delete window;
    VirtualFileSystem::Destroy();
    SetShellRenderingAPI(0);
}
BENCHMARK(BM_DisplayFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
} // namespace
