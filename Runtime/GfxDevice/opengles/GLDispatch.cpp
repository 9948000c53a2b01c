#include "Runtime/GfxDevice/opengles/GLDispatch.h"

#include <EGL/egl.h>
#include <dlfcn.h>

#include <cstring>
#include <mutex>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/EAGLContextAccess.h"
#include "Runtime/Utilities/CommandLine.h"
#include "platform/opengles/EAGLContext.h"

void* const GLDispatch::kNoContext = reinterpret_cast<void*>(GLDispatch::kNoContextValue);
GLDispatch* GLDispatch::s_Current = nullptr;

void* GetGLProcAddressFromImage(const char* name)
{
    static void* image = nullptr;
    static std::once_flag once;
    std::call_once(once, [] { image = dlopen(nullptr, RTLD_LAZY | RTLD_LOCAL); });
    return image != nullptr ? dlsym(image, name) : nullptr;
}

void* GetGLProcAddress(const char* name)
{
    if (void* address = GetGLProcAddressFromImage(name))
        return address;
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

GLenum GetGLBufferTargetEnum(uint32_t target)
{
    static const GLenum kTargets[kGLBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER,      GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,      GL_COPY_READ_BUFFER,
        GL_DISPATCH_INDIRECT_BUFFER,  GL_DRAW_INDIRECT_BUFFER, GL_UNIFORM_BUFFER,         GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER,     GL_ATOMIC_COUNTER_BUFFER};
    return kTargets[target];
}

GLDispatch::GLDispatch() : currentContext(kNoContext), ownerThread(Thread::GetCurrentThreadID())
{
    framebuffers[0] = framebuffers[1] = {0, kGLAnyContext};
    vertexArray = defaultVertexArray = {0, kGLAnyContext};
}

GLDispatch::~GLDispatch()
{
    delete translation;
}

namespace
{
template <typename T> void Fill(T& slot, const char* name)
{
    if (slot == nullptr)
        slot = reinterpret_cast<T>(GetGLProcAddress(name));
}

template <typename T> void Replace(T& slot, const char* name)
{
    if (void* address = GetGLProcAddressFromImage(name))
        slot = reinterpret_cast<T>(address);
}
} // namespace

void GLDispatch::LoadEntryPoints(uint32_t level)
{
    // 1. Every core name, whatever the level has.
#define BRUME_GL_LOOKUP(type, name) name = reinterpret_cast<type>(GetProc(#name));
#define BRUME_GL_SKIP(type, name)
    BRUME_GL_ENTRY_POINTS(BRUME_GL_LOOKUP, BRUME_GL_SKIP)
#undef BRUME_GL_LOOKUP
#undef BRUME_GL_SKIP

    const bool extensions = !HasArgument("no-extensions");
    auto has = [&](const char* name) { return extensions && QueryExtension(name); };

    // 2.
    if (has("GL_ARB_draw_buffers_blend"))
    {
        Fill(glBlendFuncSeparatei, "glBlendFuncSeparateiARB");
        Fill(glBlendEquationi, "glBlendEquationiARB");
        Fill(glBlendEquationSeparatei, "glBlendEquationSeparateiARB");
    }
    // 3.
    glGetTextureParameteriv = reinterpret_cast<PFNGLGETTEXTUREPARAMETERIVPROC>(GetProc("glGetTextureParameteriv"));
    glGetTextureLevelParameteriv =
        reinterpret_cast<PFNGLGETTEXTURELEVELPARAMETERIVPROC>(GetProc("glGetTextureLevelParameteriv"));
    // 4. The EXT form replaces even the core function, but only when the
    // driver really exports it (EGL would answer a stub for any name).
    Replace(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleEXT");
    Fill(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    Fill(glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    Fill(glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    Fill(glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    // 5.
    if (IsGLESLevel(level))
    {
        Fill(glDebugMessageControl, "glDebugMessageControlKHR");
        Fill(glDebugMessageCallback, "glDebugMessageCallbackKHR");
        Fill(glDebugMessageInsert, "glDebugMessageInsertKHR");
        Fill(glObjectLabel, "glObjectLabelKHR");
        Fill(glGetObjectLabel, "glGetObjectLabelKHR");
        Fill(glPushDebugGroup, "glPushDebugGroupKHR");
        Fill(glPopDebugGroup, "glPopDebugGroupKHR");
    }
    else if (IsGLDesktopLevel(level))
    {
        Fill(glDebugMessageControl, "glDebugMessageControl");
        Fill(glDebugMessageCallback, "glDebugMessageCallback");
        Fill(glDebugMessageInsert, "glDebugMessageInsert");
        Fill(glObjectLabel, "glObjectLabel");
        Fill(glGetObjectLabel, "glGetObjectLabel");
        Fill(glPushDebugGroup, "glPushDebugGroup");
        Fill(glPopDebugGroup, "glPopDebugGroup");
    }
    // 6.
    Fill(glPushGroupMarkerEXT, "glPushGroupMarkerEXT");
    Fill(glPopGroupMarkerEXT, "glPopGroupMarkerEXT");
    Fill(glLabelObjectEXT, "glLabelObjectEXT");
    Fill(glGetObjectLabelEXT, "glGetObjectLabelEXT");
    Fill(glGenQueries, "glGenQueriesEXT");
    Fill(glDeleteQueries, "glDeleteQueriesEXT");
    Fill(glBeginQuery, "glBeginQueryEXT");
    Fill(glEndQuery, "glEndQueryEXT");
    Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vEXT");
    Fill(glGetQueryObjectui64v, "glGetQueryObjectui64vNV");
    // 7.
    if (IsGLLevelInRange(level, kGLContextLevelES31, kGLContextLevelES31AEP))
        Fill(glTexBuffer, "glTexBufferEXT");
    else if (IsGLLevelInRange(level, kGLContextLevelGL43, kGLContextLevelGL45))
        Fill(glTexBuffer, "glTexBuffer");
    // 8.
    const char* textureView = nullptr;
    if (IsGLLevelInRange(level, kGLContextLevelGL43, kGLContextLevelGL45) || has("GL_ARB_texture_view"))
        textureView = "glTextureView";
    else if (has("GL_OES_texture_view"))
        textureView = "glTextureViewOES";
    else if (has("GL_EXT_texture_view"))
        textureView = "glTextureViewEXT";
    if (textureView != nullptr)
        Fill(glTextureView, textureView);
    // 9.
    if (has("GL_OES_texture_3D"))
    {
        Fill(glTexImage3D, "glTexImage3DOES");
        Fill(glTexSubImage3D, "glTexSubImage3DOES");
    }
    if (has("GL_OES_vertex_array_object"))
    {
        Fill(glBindVertexArray, "glBindVertexArrayOES");
        Fill(glDeleteVertexArrays, "glDeleteVertexArraysOES");
        Fill(glGenVertexArrays, "glGenVertexArraysOES");
    }
    if (has("GL_EXT_draw_buffers"))
        Fill(glDrawBuffers, "glDrawBuffersEXT");
    else if (has("GL_NV_draw_buffers"))
        Fill(glDrawBuffers, "glDrawBuffersNV");
    if (has("GL_NV_read_buffer"))
        Fill(glReadBuffer, "glReadBufferNV");
    if (has("GL_NV_framebuffer_blit"))
        Fill(glBlitFramebuffer, "glBlitFramebufferNV");
    if (has("GL_EXT_discard_framebuffer"))
        Fill(glInvalidateFramebuffer, "glDiscardFramebufferEXT");
    if (has("GL_EXT_map_buffer_range"))
    {
        Fill(glMapBufferRange, "glMapBufferRangeEXT");
        Fill(glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        Fill(glUnmapBuffer, "glUnmapBufferOES");
        Fill(glUnmapBuffer, "glUnmapBufferEXT");
    }
    if (has("GL_OES_map_buffer"))
    {
        Fill(glMapBufferOES, "glMapBufferOES");
        Fill(glUnmapBuffer, "glUnmapBufferOES");
    }
    if (has("GL_OES_get_program_binary"))
    {
        Fill(glGetProgramBinary, "glGetProgramBinaryOES");
        Fill(glProgramBinary, "glProgramBinaryOES");
    }
    if (has("GL_OES_copy_image"))
        Fill(glCopyImageSubData, "glCopyImageSubDataOES");
    else if (has("GL_EXT_copy_image"))
        Fill(glCopyImageSubData, "glCopyImageSubDataEXT");
    if (has("GL_OES_tessellation_shader"))
        Fill(glPatchParameteri, "glPatchParameteriOES");
    else if (has("GL_EXT_tessellation_shader"))
        Fill(glPatchParameteri, "glPatchParameteriEXT");
    if (has("GL_OES_draw_elements_base_vertex"))
    {
        Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
        Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    }
    else if (has("GL_EXT_draw_elements_base_vertex"))
    {
        Fill(glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
        Fill(glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    }
    if (has("GL_ARB_sparse_texture"))
        Fill(glTexPageCommitment, "glTexPageCommitmentARB");
    else if (has("GL_EXT_sparse_texture"))
        Fill(glTexPageCommitment, "glTexPageCommitmentEXT");
    if (has("GL_EXT_texture_storage"))
    {
        Fill(glTexStorage2D, "glTexStorage2DEXT");
        Fill(glTexStorage3D, "glTexStorage3DEXT");
    }
    if (has("GL_KHR_blend_equation_advanced"))
        Fill(glBlendBarrier, "glBlendBarrierKHR");
    else if (has("GL_NV_blend_equation_advanced"))
        Fill(glBlendBarrier, "glBlendBarrierNV");
    if (IsGLLevelInRange(level, kGLContextLevelES30, kGLContextLevelES31AEP) && has("GL_OVR_multiview"))
    {
        Fill(glFramebufferTextureMultiviewOVR, "glFramebufferTextureMultiviewOVR");
        if (has("GL_OVR_multiview_multisampled_render_to_texture"))
            Fill(glFramebufferTextureMultisampleMultiviewOVR, "glFramebufferTextureMultisampleMultiviewOVR");
    }
    // 10.
    Fill(glTexImage2DMultisample, "glTexImage2DMultisample");
    Fill(glTexStorage2DMultisample, "glTexStorage2DMultisample");
    // 11.
    if (has("GL_ARB_direct_state_access"))
        Fill(glGetTextureParameteriv, "glGetTextureParameteriv");
}

namespace
{
// One whole entry of a blank-separated list.
bool ListHasEntry(const char* list, const char* name)
{
    const size_t length = strlen(name);
    if (list == nullptr || length == 0)
        return false;
    for (const char* at = strstr(list, name); at != nullptr; at = strstr(at + 1, name))
    {
        const bool startsEntry = at == list || at[-1] == ' ';
        const bool endsEntry = at[length] == ' ' || at[length] == '\0';
        if (startsEntry && endsEntry)
            return true;
    }
    return false;
}

uint32_t CapsLevel()
{
    return GraphicsCapsGLES::s_Current != nullptr ? GraphicsCapsGLES::s_Current->level : 0;
}
} // namespace

bool GLDispatch::QueryExtension(const char* name) const
{
    if (HasArgument("no-extensions"))
        return false;
    if (CapsLevel() == kGLContextLevelES20)
    {
        if (glGetString == nullptr)
            return false;
        return ListHasEntry(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
    }
    if (glGetIntegerv == nullptr || glGetStringi == nullptr)
        return false;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (entry != nullptr && strcmp(entry, name) == 0)
            return true;
    }
    return false;
}

core::string GLDispatch::GetExtensionsString() const
{
    core::string result;
    if (CapsLevel() == kGLContextLevelES20)
    {
        const char* list = glGetString != nullptr ? reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)) : nullptr;
        if (list != nullptr)
            result = list;
        return result;
    }
    if (glGetIntegerv == nullptr || glGetStringi == nullptr)
        return result;
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, GLuint(i)));
        if (entry == nullptr)
            continue;
        result += ' ';
        result += entry;
    }
    return result;
}

const char* GLDispatch::GetDriverString(int index) const
{
    if (glGetString == nullptr)
        return nullptr;
    return reinterpret_cast<const char*>(glGetString(GLenum(GL_VENDOR + index)));
}

bool GLDispatch::SetCurrentContext(void* handle)
{
    if (handle == kNoContext)
        return false;
    currentContext = handle;
    return true;
}

void GLDispatch::Init(uint32_t& level)
{
    void* current = GetCurrentEAGLContextHandle();
    currentContext = current != nullptr ? current : kNoContext;
    s_Current = this;
    GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    GraphicsCapsGLES::s_Current = &caps;
    caps.level = level;
    LoadEntryPoints(level);
    InitGraphicsCapsGLES(*this, level);
    if (translation == nullptr)
        translation = new GLTranslation();
    translation->Init(level);
    for (GLenum& target : unitTargets)
        target = GL_TEXTURE_2D;
}

void* GetCurrentEAGLContextHandle()
{
    return EAGLContext::CurrentContext();
}
