#include "platform/opengles/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <mutex>
#include <new>

#include "platform/uikit/UIScreen.h"

namespace
{
struct DisplayState
{
    EGLDisplay display = EGL_NO_DISPLAY;
    bool noConfigContext = false;
};

// One display for the process, never terminated: the driver does not free
// what it allocated when the display is terminated, and a second initialise
// would give the same display anyway.
const DisplayState& Display()
{
    static DisplayState state;
    static std::once_flag once;
    std::call_once(once, [] {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay == nullptr)
            return;
        EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY)
            return;
        EGLint major = 0, minor = 0;
        if (!eglInitialize(display, &major, &minor))
            return;
        const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
        state.noConfigContext = extensions != nullptr && strstr(extensions, "EGL_KHR_no_config_context") != nullptr;
        state.display = display;
    });
    return state;
}

thread_local EAGLContext* t_Current = nullptr;
bool g_UnavailableForTesting = false;

EGLConfig ChooseConfig(EGLDisplay display, EAGLRenderingAPI api)
{
    // The default surface type asks for windows, which this platform lacks.
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RENDERABLE_TYPE,
                                 api == kEAGLRenderingAPIOpenGLES2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES3_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
        return nullptr;
    return config;
}
} // namespace

bool EAGLIsAvailable()
{
    return Display().display != EGL_NO_DISPLAY;
}

EAGLContext* EAGLContext::Create(EAGLRenderingAPI api, EAGLContext* share)
{
    if ((api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3) || g_UnavailableForTesting)
        return nullptr;
    const DisplayState& state = Display();
    if (state.display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    EGLConfig config = ChooseConfig(state.display, api);
    if (config == nullptr && !state.noConfigContext)
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    EGLContext context = eglCreateContext(state.display, config != nullptr ? config : EGL_NO_CONFIG_KHR,
                                          share != nullptr ? share->m_Context : EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return new (std::nothrow) EAGLContext(api, context);
}

void EAGLContext::Destroy(EAGLContext* context)
{
    if (context == nullptr)
        return;
    if (t_Current == context)
        SetCurrentContext(nullptr);
    eglDestroyContext(Display().display, context->m_Context);
    delete context;
}

bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    const DisplayState& state = Display();
    if (state.display == EGL_NO_DISPLAY || (g_UnavailableForTesting && context != nullptr))
        return context == nullptr;
    EGLContext native = context != nullptr ? context->m_Context : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(state.display, EGL_NO_SURFACE, EGL_NO_SURFACE, native))
        return false;
    t_Current = context;
    return true;
}

EAGLContext* EAGLContext::CurrentContext()
{
    return t_Current;
}

void EAGLContext::SetUnavailableForTesting(bool unavailable)
{
    g_UnavailableForTesting = unavailable;
}

bool EAGLContext::PresentRenderbuffer()
{
    if (t_Current != this)
        return false;
    glFlush();
    ++m_Presents;
    return true;
}

bool EAGLContext::RenderbufferStorageFromDrawable(uint32_t target, const CAEAGLLayer* layer)
{
    if (t_Current != this)
        return false;
    if (layer == nullptr)
    {
        // Detached: the renderbuffer keeps no storage of its own.
        glRenderbufferStorage(target, GL_RGBA8, 0, 0);
        return true;
    }
    const int width = layer->PixelWidth();
    const int height = layer->PixelHeight();
    if (width <= 0 || height <= 0)
        return false;
    glRenderbufferStorage(target, GL_RGBA8, width, height);
    return glGetError() == GL_NO_ERROR;
}
