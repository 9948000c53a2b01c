#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslatedStatesGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const GLenum kPrimitives[6] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, 0, GL_LINES, GL_LINE_STRIP, GL_POINTS};
const GLenum kBlendFactors[11] = {GL_ZERO,
                                  GL_ONE,
                                  GL_DST_COLOR,
                                  GL_SRC_COLOR,
                                  GL_ONE_MINUS_DST_COLOR,
                                  GL_SRC_ALPHA,
                                  GL_ONE_MINUS_SRC_COLOR,
                                  GL_DST_ALPHA,
                                  GL_ONE_MINUS_DST_ALPHA,
                                  GL_SRC_ALPHA_SATURATE,
                                  GL_ONE_MINUS_SRC_ALPHA};
// Logic operations are desktop enums the ES headers lack.
const GLenum kBlendOperations[36] = {
    GL_FUNC_ADD,       GL_FUNC_SUBTRACT,   GL_FUNC_REVERSE_SUBTRACT, GL_MIN,          GL_MAX,
    0x1500 /*CLEAR*/,  0x150F /*SET*/,     0x1503 /*COPY*/,          0x150C /*COPY_INVERTED*/,
    0x1505 /*NOOP*/,   0x150A /*INVERT*/,  0x1501 /*AND*/,           0x150E /*NAND*/, 0x1507 /*OR*/,
    0x1508 /*NOR*/,    0x1506 /*XOR*/,     0x1509 /*EQUIV*/,         0x1502 /*AND_REVERSE*/,
    0x1504 /*AND_INVERTED*/, 0x150B /*OR_REVERSE*/, 0x150D /*OR_INVERTED*/,
    GL_MULTIPLY,       GL_SCREEN,          GL_OVERLAY,               GL_DARKEN,       GL_LIGHTEN,
    GL_COLORDODGE,     GL_COLORBURN,       GL_HARDLIGHT,             GL_SOFTLIGHT,    GL_DIFFERENCE,
    GL_EXCLUSION,      GL_HSL_HUE,         GL_HSL_SATURATION,        GL_HSL_COLOR,    GL_HSL_LUMINOSITY};
const GLenum kCompareFunctions[9] = {GL_ALWAYS,  GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                     GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
const GLenum kStencilOperations[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                      GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

constexpr int kMaxReportedErrors = 10;

bool HasInstancing()
{
    return (GetGraphicsCaps().shaderCaps & kShaderCapsInstancing) != 0;
}
} // namespace

GLenum GetGLPrimitive(uint32_t index) { return kPrimitives[index]; }
GLenum GetGLBlendFactor(uint32_t index) { return kBlendFactors[index]; }
GLenum GetGLBlendOperation(uint32_t index) { return kBlendOperations[index]; }
GLenum GetGLCompareFunction(uint32_t index) { return kCompareFunctions[index]; }
GLenum GetGLStencilOperation(uint32_t index) { return kStencilOperations[index]; }

void GLDispatch::DrawArrays(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances)
{
    const GLenum mode = programUsesPatches ? GL_PATCHES : kPrimitives[primitive];
    if (instances > 1 && HasInstancing())
        glDrawArraysInstanced(mode, GLint(first), GLsizei(count), GLsizei(instances));
    else
        glDrawArrays(mode, GLint(first), GLsizei(count));
}

void GLDispatch::DrawElements(uint32_t primitive, const void* indices, uint32_t count, int32_t baseVertex,
                              uint32_t instances, uint32_t indexFormat)
{
    if (indexFormat == 4 && !GetGraphicsCaps().has32BitIndexBuffer)
    {
        LOG_WITH_MODE(LogMode::kWarning, 0, "OpenGL: GPU does not support 32 bit mesh index buffers; skipped draw call");
        return;
    }
    const GLenum type = indexFormat == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
    const GLenum mode = programUsesPatches ? GL_PATCHES : kPrimitives[primitive];
    const bool instanced = instances > 1 && HasInstancing();
    if (baseVertex != 0 && GraphicsCapsGLES::s_Current->hasBaseVertex)
    {
        if (instanced)
            glDrawElementsInstancedBaseVertex(mode, GLsizei(count), type, indices, GLsizei(instances), baseVertex);
        else
            glDrawElementsBaseVertex(mode, GLsizei(count), type, indices, baseVertex);
        return;
    }
    if (instanced)
        glDrawElementsInstanced(mode, GLsizei(count), type, indices, GLsizei(instances));
    else
        glDrawElements(mode, GLsizei(count), type, indices);
}

void GLDispatch::DrawCapture(uint32_t primitive, uint32_t count)
{
    glBeginTransformFeedback(kPrimitives[primitive]);
    glDrawArrays(programUsesPatches ? GL_PATCHES : kPrimitives[primitive], 0, GLsizei(count));
    glEndTransformFeedback();
}

void GLDispatch::DrawArraysIndirect(uint32_t primitive, GLuint argumentBuffer, uintptr_t offset)
{
    BindBufferToOwnTarget(argumentBuffer, kGLBufferTargetDrawIndirect);
    glDrawArraysIndirect(kPrimitives[primitive], reinterpret_cast<const void*>(offset));
}

void GLDispatch::DrawElementsIndirect(uint32_t primitive, GLuint argumentBuffer, uintptr_t offset,
                                      uint32_t indexFormat)
{
    BindBufferToOwnTarget(argumentBuffer, kGLBufferTargetDrawIndirect);
    glDrawElementsIndirect(kPrimitives[primitive], indexFormat == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(offset));
}

void GLDispatch::DispatchCompute(uint32_t x, uint32_t y, uint32_t z)
{
    glDispatchCompute(x, y, z);
}

void GLDispatch::DispatchComputeIndirect(GLuint argumentBuffer, intptr_t offset)
{
    BindBufferToOwnTarget(argumentBuffer, kGLBufferTargetDispatchIndirect);
    glDispatchComputeIndirect(offset);
}

void GLDispatch::Clear(GLbitfield bits, const float color[4], bool alphaOnly, int32_t stencil, float depth)
{
    if (bits == 0)
        return;
    if (alphaOnly)
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    if (bits & GL_COLOR_BUFFER_BIT)
        glClearColor(color[0], color[1], color[2], color[3]);
    if (bits & GL_DEPTH_BUFFER_BIT)
    {
        if (GraphicsCapsGLES::s_Current->hasClearDepthf)
            glClearDepthf(depth);
        else
            glClearDepth(double(depth));
    }
    if (bits & GL_STENCIL_BUFFER_BIT)
        glClearStencil(stencil);
    glClear(bits);
    if (alphaOnly)
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void GLDispatch::Submit(int mode)
{
    if (mode == 0)
        glFlush();
    else if (mode == 1)
        glFinish();
}

void GLDispatch::SetObjectLabel(uint32_t kind, GLuint name, const char* label)
{
    if (!GraphicsCapsGLES::s_Current->hasDebugLabels)
        return;
    glLabelObjectEXT(Translation().GetLabelIdentifier(kind), name, 0, label);
}

void GLDispatch::GetObjectLabel(uint32_t kind, GLuint name, GLsizei bufferSize, GLsizei* length, char* label)
{
    if (!GraphicsCapsGLES::s_Current->hasDebugLabels)
        return;
    glGetObjectLabelEXT(Translation().GetLabelIdentifier(kind), name, bufferSize, length, label);
}

void GLDispatch::InsertDebugMessage(const char* text)
{
    if (!GraphicsCapsGLES::s_Current->hasDebugOutput || glDebugMessageInsert == nullptr)
        return;
    glDebugMessageInsert(GL_DEBUG_SOURCE_APPLICATION, GL_DEBUG_TYPE_MARKER, 0, GL_DEBUG_SEVERITY_NOTIFICATION, -1,
                         text);
}

void TranslateBlendStateGLES(TranslatedBlendStateGLES& out, const BlendStateGLES& in)
{
    out.source = in;
    out.blendEnable = in.perTargetBlending != 0;
    for (int i = 0; i < 8; ++i)
    {
        const BlendTargetGLES& target = in.targets[i];
        TranslatedBlendStateGLES::Target& gl = out.targets[i];
        gl.srcColor = uint16_t(kBlendFactors[target.srcColor]);
        gl.dstColor = uint16_t(kBlendFactors[target.dstColor]);
        gl.srcAlpha = uint16_t(kBlendFactors[target.srcAlpha]);
        gl.dstAlpha = uint16_t(kBlendFactors[target.dstAlpha]);
        gl.colorOp = uint16_t(kBlendOperations[target.colorOp]);
        gl.alphaOp = uint16_t(kBlendOperations[target.alphaOp]);
        auto isMinMax = [](uint8_t op) { return op == 3 || op == 4; };
        auto isAdvanced = [](uint8_t op) { return op >= 21 && op <= 35; };
        gl.opKinds = uint16_t((isMinMax(target.colorOp) || isMinMax(target.alphaOp) ? 1 : 0) |
                              (isAdvanced(target.colorOp) || isAdvanced(target.alphaOp) ? 2 : 0));
        if (gl.srcColor != GL_ONE || gl.dstColor != GL_ZERO || gl.srcAlpha != GL_ONE || gl.dstAlpha != GL_ZERO ||
            gl.colorOp != GL_FUNC_ADD || gl.alphaOp != GL_FUNC_ADD)
            out.blendEnable = true;
    }
}

void TranslateDepthStencilStateGLES(TranslatedStencilStateGLES& out, const StencilStateGLES& in)
{
    out.source = in;
    out.frontCompare = uint16_t(kCompareFunctions[in.frontCompare]);
    out.frontPass = uint16_t(kStencilOperations[in.frontPass]);
    out.frontFail = uint16_t(kStencilOperations[in.frontFail]);
    out.frontDepthFail = uint16_t(kStencilOperations[in.frontDepthFail]);
    out.backCompare = uint16_t(kCompareFunctions[in.backCompare]);
    out.backPass = uint16_t(kStencilOperations[in.backPass]);
    out.backFail = uint16_t(kStencilOperations[in.backFail]);
    out.backDepthFail = uint16_t(kStencilOperations[in.backDepthFail]);
}

const char* GetGLErrorText(GLenum error)
{
    switch (error)
    {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM: enum argument out of range";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE: Numeric argument out of range";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION: Operation illegal in current state";
    case GL_STACK_OVERFLOW: return "GL_STACK_OVERFLOW_KHR: OpenGL stack overflow";
    case GL_STACK_UNDERFLOW: return "GL_STACK_UNDERFLOW_KHR: OpenGL stack underflow";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY: Not enough memory left to execute command";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
        return "GL_INVALID_FRAMEBUFFER_OPERATION: Framebuffer is not complete or incompatible with command";
    default: return "Unknown error";
    }
}

void ReportGLError(const char* message, const char* text, const char* file, int line)
{
    char buffer[1024];
    if (message != nullptr && message[0] != '\0')
        snprintf(buffer, sizeof(buffer), "%s: %s", message, text);
    else
        snprintf(buffer, sizeof(buffer), "%s", text);
    LogEntry entry;
    entry.message = buffer;
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    entry.mode = LogMode::kAssert;
    LogSubmitEntry(entry);
}

bool CheckGLError(GLDispatch& dispatch, const char* message, const char* file, int line)
{
    if (dispatch.glGetError == nullptr)
        return true;
    GLenum error = dispatch.glGetError();
    if (error == GL_NO_ERROR)
        return true;
    int reported = 0;
    while (error != GL_NO_ERROR)
    {
        ReportGLError(message, GetGLErrorText(error), file, line);
        if (++reported > kMaxReportedErrors)
        {
            ConsolePrintf("GLES: error count exceeds %i, stop reporting errors\n", kMaxReportedErrors);
            return false;
        }
        error = dispatch.glGetError();
    }
    return false;
}
