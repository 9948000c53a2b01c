#pragma once

// The GL contexts the device has rendered with. Framebuffer and vertex array
// objects are not shared between contexts, so each context keeps its own.

#include <map>

#include "Runtime/GfxDevice/opengles/FramebufferManagerGLES.h"

struct GLContextState
{
    GLContextState(void* handle, GLDispatch& api, GfxDeviceGLES& device);
    ~GLContextState();
    void* handle;
    GLDispatch& api;
    FramebufferManagerGLES framebuffers;
    GLContextObject vertexArray;
};

class GLContextTable
{
public:
    static void* const kMainContext; // handle 1

    GLContextTable(GLDispatch& api, GfxDeviceGLES& device) : m_Api(api), m_Device(device) {}
    ~GLContextTable();

    GLContextState& MakeCurrent(void* handle);
    void ReleaseAll();
    GLContextObject GetVertexArray();
    GLContextState* Current() const { return m_Current; }
    GLContextState* Main() const { return m_Main; }
    template <typename F> void ForEach(F&& f)
    {
        for (auto& entry : m_States)
            f(*entry.second);
    }

private:
    GLDispatch& m_Api;
    GfxDeviceGLES& m_Device;
    std::map<void*, GLContextState*> m_States;
    void* m_CurrentHandle = GLDispatch::kNoContext;
    GLContextState* m_Current = nullptr;
    void* m_MainHandle = GLDispatch::kNoContext;
    GLContextState* m_Main = nullptr;
};
