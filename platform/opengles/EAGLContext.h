#pragma once

// Our stand-in for the platform's OpenGL ES rendering context: a context of
// API 2 or 3 over EGL's surfaceless platform, current on one thread at a time
// with no surface. Nothing on screen exists here, so the engine renders into
// framebuffer objects (framebuffer 0 of a surfaceless context is incomplete).

#include <cstdint>

class CAEAGLLayer;

enum EAGLRenderingAPI : int32_t
{
    kEAGLRenderingAPIOpenGLES2 = 2,
    kEAGLRenderingAPIOpenGLES3 = 3,
};

class EAGLContext
{
public:
    // Null when the platform offers no such context (no EGL display, no
    // matching configuration, or the driver refuses the version). A shared
    // context shares buffers, textures, programs and samplers with `share`.
    static EAGLContext* Create(EAGLRenderingAPI api, EAGLContext* share = nullptr);
    // Clears the context from this thread first when it is current here.
    static void Destroy(EAGLContext* context);

    // Makes the context current on the calling thread (null clears it);
    // false when EGL refuses.
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* CurrentContext();

    EAGLRenderingAPI API() const { return m_API; }
    // The EGL context handle (EGLContext).
    void* NativeHandle() const { return m_Context; }

    // Hands the frame over: there is no screen, so this flushes and counts.
    bool PresentRenderbuffer();
    uint64_t PresentCount() const { return m_Presents; }
    // Gives the renderbuffer bound to `target` plain RGBA8 storage of the
    // layer's pixel size (the layer's drawable); null releases it to an
    // empty one. False when the layer has no pixels or the context is not current.
    bool RenderbufferStorageFromDrawable(uint32_t target, const CAEAGLLayer* layer);

    // Fault injection for tests: while set, no context can be made or made
    // current, as on a platform without OpenGL ES.
    static void SetUnavailableForTesting(bool unavailable);

private:
    EAGLContext(EAGLRenderingAPI api, void* context) : m_API(api), m_Context(context) {}
    EAGLRenderingAPI m_API;
    void* m_Context;
    uint64_t m_Presents = 0;
};

// Whether an EGL display of the surfaceless platform can be had at all (made
// once and kept for the process: the driver leaks when it is terminated).
bool EAGLIsAvailable();
