#include "Runtime/GfxDevice/opengles/GLContextTable.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/EAGLContextAccess.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

void* const GLContextTable::kMainContext = reinterpret_cast<void*>(1);

GLContextState::GLContextState(void* contextHandle, GLDispatch& layer, GfxDeviceGLES& device)
    : handle(contextHandle), api(layer), framebuffers(layer, device, *this)
{
    if (GraphicsCapsGLES::s_Current->useVertexArrayObjects)
        vertexArray = api.GenVertexArray();
    else
        vertexArray = {0, reinterpret_cast<void*>(~uintptr_t(0))};
}

GLContextState::~GLContextState()
{
    if (vertexArray.name != 0 && vertexArray.context == api.GetCurrentContext())
        api.glDeleteVertexArrays(1, &vertexArray.name);
}

GLContextTable::~GLContextTable()
{
    for (auto& entry : m_States)
        BRUME_DELETE(entry.second, kMemGfxDevice);
}

GLContextState& GLContextTable::MakeCurrent(void* handle)
{
    if (handle == kMainContext)
    {
        void* platform = GetCurrentEAGLContextHandle();
        m_Api.SetCurrentContext(platform != nullptr ? platform : GLDispatch::kNoContext);
        if (!m_States.empty())
        {
            m_Current = m_Main;
            m_CurrentHandle = m_MainHandle;
            m_Api.ResetState({0, m_Api.GetCurrentContext()}, m_Current->vertexArray);
            return *m_Current;
        }
    }
    else
    {
        m_Api.SetCurrentContext(handle);
    }
    if (handle != m_CurrentHandle || m_Current == nullptr)
    {
        auto found = m_States.find(handle);
        if (found == m_States.end())
        {
            GLContextState* state = BRUME_NEW(GLContextState, kMemGfxDevice)(handle, m_Api, m_Device);
            found = m_States.emplace(handle, state).first;
            if (m_Main == nullptr)
            {
                m_Main = state;
                m_MainHandle = handle;
            }
        }
        m_Current = found->second;
        m_CurrentHandle = handle;
    }
    m_Api.ResetState({0, m_Api.GetCurrentContext()}, m_Current->vertexArray);
    return *m_Current;
}

void GLContextTable::ReleaseAll()
{
    for (auto& entry : m_States)
    {
        entry.second->framebuffers.ResetCache();
        GLContextObject& vertexArray = entry.second->vertexArray;
        if (vertexArray.name != 0 && vertexArray.context == m_Api.GetCurrentContext())
            m_Api.glDeleteVertexArrays(1, &vertexArray.name);
        vertexArray.name = 0;
    }
    m_Current = nullptr;
    m_CurrentHandle = nullptr;
}

GLContextObject GLContextTable::GetVertexArray()
{
    if (m_Current == nullptr)
        return {};
    GLContextObject& vertexArray = m_Current->vertexArray;
    if (GraphicsCapsGLES::s_Current->useVertexArrayObjects && !m_Api.IsVertexArray(vertexArray.name, vertexArray.context))
        vertexArray = m_Api.GenVertexArray();
    return vertexArray;
}
