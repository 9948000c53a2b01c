#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

namespace
{
constexpr GLenum kGL_BACK = 0x0405;
constexpr GLenum kGL_SCALED_RESOLVE_FASTEST = 0x90BA;
}

GLenum GLDispatch::FramebufferTargetFor(uint32_t index) const
{
    return Translation().GetFramebufferTarget(index);
}

GLContextObject GLDispatch::GenFramebuffer()
{
    GLContextObject handle{0, currentContext};
    glGenFramebuffers(1, &handle.name);
    return handle;
}

void GLDispatch::BindFramebuffer(uint32_t index, GLuint name, void* context)
{
    GLContextObject& bound = framebuffers[index];
    if ((name == 0 && bound.name == 0) || (bound.name == name && bound.context == context))
        return;
    const GLenum target = FramebufferTargetFor(index);
    bound = {name, context};
    if (target == GL_FRAMEBUFFER)
        framebuffers[index ^ 1] = bound;
    glBindFramebuffer(target, name != 0 && context != currentContext ? kGLNoName : name);
}

void GLDispatch::DeleteFramebuffer(GLContextObject& handle, GLuint fallbackName, void* fallbackContext)
{
    if (handle.name == 0 || (handle.name == kGLNoName && handle.context == kNoContext))
        return;
    GLContextObject fallback{fallbackName, fallbackContext};
    if (fallback == handle)
        fallback = {0, kGLAnyContext};
    for (uint32_t index = 0; index < 2; ++index)
        if (framebuffers[index] == handle)
            BindFramebuffer(index, fallback.name, fallback.context);
    GLuint name = handle.context == currentContext ? handle.name : kGLNoName;
    glDeleteFramebuffers(1, &name);
    handle = {kGLNoName, kNoContext};
}

void GLDispatch::BlitFramebuffer(const GLContextObject& source, int readBufferSelector,
                                 const GLContextObject& destination, const GLContextObject& intermediate,
                                 const int32_t sourceOrigin[2], const int32_t sourceSize[2],
                                 const int32_t destinationOrigin[2], const int32_t destinationSize[2],
                                 int maskSelector)
{
    const GLContextObject previousDraw = framebuffers[0];
    const GLContextObject previousRead = framebuffers[1];
    BindFramebuffer(0, source.name, source.context);
    const bool multisampled = GetInteger(GL_SAMPLES) != 0;
    const bool sameSize = sourceSize[0] == destinationSize[0] && sourceSize[1] == destinationSize[1];
    GLenum filter = GL_NEAREST;
    if (!sameSize)
        filter = multisampled ? kGL_SCALED_RESOLVE_FASTEST : GL_LINEAR;

    const GLint previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(1, source.name, source.context);
    if (readBufferSelector != 1)
    {
        GLenum readBuffer = GL_NONE;
        if (source.name == 0)
            readBuffer = kGL_BACK;
        else if (readBufferSelector == 2)
            readBuffer = kGL_BACK;
        else if (readBufferSelector >= 3 && readBufferSelector <= 10)
            readBuffer = GL_COLOR_ATTACHMENT0 + GLenum(readBufferSelector - 3);
        glReadBuffer(readBuffer);
    }
    static const GLbitfield kMasks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                         GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    const GLbitfield mask = kMasks[maskSelector & 3];
    const GLint sx0 = sourceOrigin[0], sy0 = sourceOrigin[1];
    const GLint sx1 = sx0 + sourceSize[0], sy1 = sy0 + sourceSize[1];
    const GLint dx0 = destinationOrigin[0], dy0 = destinationOrigin[1];
    const GLint dx1 = dx0 + destinationSize[0], dy1 = dy0 + destinationSize[1];
    if (sameSize || !multisampled || GraphicsCapsGLES::s_Current->hasScaledMultisampleBlit)
    {
        BindFramebuffer(0, destination.name, destination.context);
        glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, filter);
    }
    else
    {
        // A scaled resolve in two steps: resolve at the source size, then scale.
        BindFramebuffer(0, intermediate.name, intermediate.context);
        glBlitFramebuffer(sx0, sy0, sx1, sy1, sx0, sy0, sx1, sy1, mask, GL_NEAREST);
        BindFramebuffer(1, intermediate.name, intermediate.context);
        BindFramebuffer(0, destination.name, destination.context);
        glBlitFramebuffer(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, mask, GL_LINEAR);
    }
    BindFramebuffer(1, previousRead.name, previousRead.context);
    if (readBufferSelector != 1)
        glReadBuffer(GLenum(previousReadBuffer));
    BindFramebuffer(0, previousDraw.name, previousDraw.context);
}

void GLDispatch::ResolveFramebuffer(const GLContextObject& source, int readBufferSelector,
                                    const GLContextObject& destination, int32_t width, int32_t height,
                                    int maskSelector)
{
    if (!GraphicsCapsGLES::s_Current->hasFramebufferBlit)
        return;
    const int32_t origin[2] = {0, 0};
    const int32_t size[2] = {width, height};
    BlitFramebuffer(source, readBufferSelector, destination, {0, kGLAnyContext}, origin, size, origin, size,
                    maskSelector);
}

void GLDispatch::SetDrawBuffers(GLsizei count, const GLenum* buffers)
{
    if (count > 1 || IsGLESLevel(GraphicsCapsGLES::s_Current->level))
        glDrawBuffers(count, buffers);
    else
        glDrawBuffer(buffers[0]);
}

void GLDispatch::GetFramebufferAttachment(const GLContextObject& handle, GLenum attachment, GLint& objectType,
                                          GLint& objectName)
{
    const GLContextObject previous = framebuffers[0];
    BindFramebuffer(0, handle.name, handle.context);
    objectType = GL_NONE;
    objectName = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &objectType);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                          &objectName);
    BindFramebuffer(0, previous.name, previous.context);
}

GLuint GLDispatch::CreateRenderbuffer(uint32_t samples, GLenum internalFormat, GLsizei width, GLsizei height)
{
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    if (samples > 1 && GetGraphicsCaps().hasMultiSampleRenderTextures)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, GLsizei(samples), internalFormat, width, height);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void GLDispatch::DeleteRenderbuffer(GLuint& name)
{
    if (!IsValidGLName(name))
        return;
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &name);
    name = kGLNoName;
}

FramebufferBits GLDispatch::GetFramebufferBits() const
{
    FramebufferBits bits = {};
    bits.redBits = GetInteger(GL_RED_BITS);
    bits.greenBits = GetInteger(GL_GREEN_BITS);
    bits.blueBits = GetInteger(GL_BLUE_BITS);
    bits.alphaBits = GetInteger(GL_ALPHA_BITS);
    bits.depthBits = GetInteger(GL_DEPTH_BITS);
    bits.stencilBits = GetInteger(GL_STENCIL_BITS);
    if (GetGraphicsCaps().hasMultiSampleRenderTextures)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (GraphicsCapsGLES::s_Current->hasCoverageSample)
    {
        bits.coverageSamples = GetInteger(0x8ED4); // GL_COVERAGE_SAMPLES_NV
        bits.coverageBuffers = GetInteger(0x8ED3); // GL_COVERAGE_BUFFERS_NV
    }
    return bits;
}
