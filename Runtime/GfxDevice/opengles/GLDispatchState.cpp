#include "Runtime/GfxDevice/opengles/EAGLContextAccess.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TranslatedStatesGLES.h"

#include "Runtime/GfxDevice/opengles/GLHeaders.h"

#include <algorithm>

namespace
{
const GLenum kCapabilityEnums[kGLCapabilityCount] = {
    GL_BLEND,
    GL_CULL_FACE,
    GL_DEBUG_OUTPUT,
    GL_DEBUG_OUTPUT_SYNCHRONOUS,
    GL_DEPTH_TEST,
    GL_DITHER,
    0x8DB9, // GL_FRAMEBUFFER_SRGB
    0x0B20, // GL_LINE_SMOOTH
    0x809D, // GL_MULTISAMPLE
    GL_POLYGON_OFFSET_FILL,
    0x2A02, // GL_POLYGON_OFFSET_LINE
    GL_RASTERIZER_DISCARD,
    GL_SAMPLE_ALPHA_TO_COVERAGE,
    GL_SCISSOR_TEST,
    GL_STENCIL_TEST,
    0x884F, // GL_TEXTURE_CUBE_MAP_SEAMLESS
    0x8642, // GL_PROGRAM_POINT_SIZE
    0x864F, // GL_DEPTH_CLAMP
};

constexpr GLenum kGL_LINE = 0x1B01;
constexpr GLenum kGL_FILL = 0x1B02;


void* ContextOrMarker()
{
    void* current = GetCurrentEAGLContextHandle();
    return current != nullptr ? current : GLDispatch::kNoContext;
}
} // namespace

void GLDispatch::UseProgram(GLuint program, bool usesPatches)
{
    programUsesPatches = usesPatches;
    if (cacheValid && currentProgram == program)
        return;
    currentProgram = program;
    glUseProgram(program);
}

void GLDispatch::Enable(GLCapability capability)
{
    const uint32_t bit = 1u << capability;
    if (cacheValid && (enabledCapabilities & bit) != 0)
        return;
    enabledCapabilities |= bit;
    glEnable(kCapabilityEnums[capability]);
}

void GLDispatch::Disable(GLCapability capability)
{
    const uint32_t bit = 1u << capability;
    if (cacheValid && (enabledCapabilities & bit) == 0)
        return;
    enabledCapabilities &= ~bit;
    glDisable(kCapabilityEnums[capability]);
}

GLint GLDispatch::GetInteger(GLenum pname) const
{
    GLint value = 0;
    glGetIntegerv(pname, &value);
    return value;
}

void GLDispatch::ActiveTexture(uint32_t unit)
{
    if (cacheValid && activeTextureUnit == unit)
        return;
    activeTextureUnit = unit;
    glActiveTexture(GL_TEXTURE0 + unit);
}

void GLDispatch::BindTexture(uint32_t unit, GLuint name, GLenum target)
{
    ActiveTexture(unit);
    BindTextureToActiveUnit(name, target);
}

void GLDispatch::BindTextureToActiveUnit(GLuint name, GLenum target)
{
    const uint32_t unit = activeTextureUnit;
    if (cacheValid && unitTextures[unit] == name)
        return;
    glBindTexture(target, name);
    unitTextures[unit] = name;
    unitTargets[unit] = target;
}

void GLDispatch::UnbindTextureEverywhere(GLuint name)
{
    const uint32_t previous = activeTextureUnit;
    const uint32_t units = std::min<uint32_t>(GetGraphicsCaps().maxTexUnits, kGLMaxTextureUnits);
    for (uint32_t unit = 0; unit < units; ++unit)
        if (unitTextures[unit] == name)
            BindTexture(unit, 0, unitTargets[unit]);
    ActiveTexture(previous);
}

void GLDispatch::BindSampler(uint32_t unit, GLuint sampler)
{
    if (cacheValid && unitSamplers[unit] == sampler)
        return;
    unitSamplers[unit] = sampler;
    glBindSampler(unit, sampler);
}

GLenum GLDispatch::BindBuffer(GLuint name, uint32_t target)
{
    if (!CurrentCapsGLES().bindBuffersToOwnTargets)
        target = CurrentCapsGLES().scratchBufferTarget;
    const GLenum glTarget = GetGLBufferTargetEnum(target);
    if (cacheValid && bufferBindings[target] == name)
        return glTarget;
    bufferBindings[target] = name;
    glBindBuffer(glTarget, name);
    return glTarget;
}

void GLDispatch::BindBufferToOwnTarget(GLuint name, uint32_t target)
{
    if (cacheValid && bufferBindings[target] == name)
        return;
    bufferBindings[target] = name;
    glBindBuffer(GetGLBufferTargetEnum(target), name);
}

void GLDispatch::UnbindBuffer(uint32_t target)
{
    if (!CurrentCapsGLES().bindBuffersToOwnTargets)
        target = CurrentCapsGLES().scratchBufferTarget;
    bufferBindings[target] = 0;
    glBindBuffer(GetGLBufferTargetEnum(target), 0);
}

void GLDispatch::BindElementArrayBuffer(GLuint name)
{
    if (cacheValid && bufferBindings[kGLBufferTargetElementArray] == name)
        return;
    bufferBindings[kGLBufferTargetElementArray] = name;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    vertexInputChanged = true;
}

namespace
{
void BindIndexed(GLDispatch& api, int slot, GLenum target, uint32_t index, GLuint name)
{
    if (api.cacheValid && api.bufferBindings[slot] == name)
        return;
    api.bufferBindings[slot] = name;
    api.glBindBufferBase(target, index, name);
}
} // namespace

void GLDispatch::BindUniformBuffer(uint32_t index, GLuint name)
{
    BindIndexed(*this, kGLUniformBindingFirst + int(index), GL_UNIFORM_BUFFER, index, name);
}

void GLDispatch::BindTransformFeedbackBuffer(uint32_t index, GLuint name)
{
    BindIndexed(*this, kGLTransformFeedbackBindingFirst + int(index), GL_TRANSFORM_FEEDBACK_BUFFER, index, name);
}

void GLDispatch::BindShaderStorageBuffer(uint32_t index, GLuint name)
{
    BindIndexed(*this, kGLShaderStorageBindingFirst + int(index), GL_SHADER_STORAGE_BUFFER, index, name);
}

void GLDispatch::BindAtomicCounterBuffer(uint32_t index, GLuint name)
{
    BindIndexed(*this, kGLAtomicCounterBindingFirst + int(index), GL_ATOMIC_COUNTER_BUFFER, index, name);
}

void GLDispatch::BindVertexArray(GLuint name, void* context)
{
    if (cacheValid && ((name == 0 && vertexArray.name == 0) || (vertexArray.name == name && vertexArray.context == context)))
        return;
    vertexArray = {name, context};
    // An object of another context must never be bound as one of ours.
    glBindVertexArray(name != 0 && context != currentContext ? kGLNoName : name);
}

bool GLDispatch::IsVertexArray(GLuint name, void* context)
{
    return glIsVertexArray(name != 0 && context != currentContext ? kGLNoName : name) == GL_TRUE;
}

GLContextObject GLDispatch::GenVertexArray()
{
    GLContextObject object{0, currentContext};
    glGenVertexArrays(1, &object.name);
    return object;
}

void GLDispatch::SetVertexAttrib(uint32_t attribute, GLuint buffer, uint32_t format, uint32_t components,
                                 uint32_t stride, uint64_t offset)
{
    const uint32_t bit = 1u << attribute;
    if (stride != 0)
    {
        if (!cacheValid || (enabledAttributeMask & bit) == 0)
        {
            enabledAttributeMask |= bit;
            glEnableVertexAttribArray(attribute);
        }
    }
    else
    {
        DisableVertexAttrib(attribute);
    }
    VertexAttribute& entry = vertexAttributes[attribute];
    if (cacheValid && entry.buffer == buffer && entry.format == format && entry.components == components &&
        entry.stride == stride && entry.offset == offset)
        return;
    entry.buffer = buffer;
    entry.format = uint16_t(format);
    entry.components = uint8_t(components);
    entry.stride = stride;
    entry.offset = offset;

    const GLVertexFormatDesc& desc = Translation().GetVertexFormatDesc(format);
    BindBufferToOwnTarget(buffer, kGLBufferTargetArray);
    const void* pointer = reinterpret_cast<const void*>(uintptr_t(offset));
    if (stride != 0)
    {
        if (desc.integer)
            glVertexAttribIPointer(attribute, GLint(components), desc.type, GLsizei(stride), pointer);
        else
            glVertexAttribPointer(attribute, GLint(components), desc.type, desc.normalized ? GL_TRUE : GL_FALSE,
                                  GLsizei(stride), pointer);
        return;
    }
    // A constant attribute: the defaults a missing channel reads.
    static const GLfloat kConstants[6][4] = {{0, 0, -1, 0}, {1, 0, 0, -1}, {0, 0, 1, 0},
                                             {1, 0, 0, 1},  {1, 1, 1, 1},  {0, 0, 0, 0}};
    int row;
    if (format == 0)
        row = offset == 0 ? 0 : 1;
    else if (offset == 0)
        row = 2;
    else if (offset == 4)
        row = 3;
    else if (offset == 8)
        row = 4;
    else
        row = 5;
    glVertexAttrib4fv(attribute, kConstants[row]);
}

void GLDispatch::DisableVertexAttrib(uint32_t attribute)
{
    const uint32_t bit = 1u << attribute;
    if (cacheValid && (enabledAttributeMask & bit) == 0)
        return;
    enabledAttributeMask &= ~bit;
    vertexAttributes[attribute] = VertexAttribute();
    glDisableVertexAttribArray(attribute);
}

void GLDispatch::SetCullMode(uint32_t mode)
{
    if (cacheValid && cullMode == mode)
        return;
    cullMode = mode;
    if (mode == 0)
    {
        Disable(kGLCullFace);
    }
    else if (mode == 1 || mode == 2)
    {
        glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(kGLCullFace);
    }
}

void GLDispatch::SetWireframe(bool on)
{
    if (!CurrentCapsGLES().hasPolygonMode || (cacheValid && wireframe == on))
        return;
    wireframe = on;
    if (on)
    {
        Enable(kGLPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, kGL_LINE);
    }
    else
    {
        Disable(kGLPolygonOffsetLine);
        glPolygonMode(GL_FRONT_AND_BACK, kGL_FILL);
    }
}

void GLDispatch::SetClipDistances(uint32_t mask)
{
    if (!CurrentCapsGLES().hasClipDistances || (cacheValid && clipDistanceMask == mask))
        return;
    const uint32_t changed = clipDistanceMask ^ mask;
    const uint32_t all = clipDistanceMask | mask;
    for (uint32_t i = 0; i < 32 && (all >> i) != 0; ++i)
    {
        if ((changed & (1u << i)) == 0)
            continue;
        const GLenum distance = GL_CLIP_DISTANCE0_EXT + i;
        if (mask & (1u << i))
            glEnable(distance);
        else
            glDisable(distance);
    }
    clipDistanceMask = mask;
}

void GLDispatch::SetPatchVertices(uint32_t count)
{
    if (cacheValid && patchVertices == count)
        return;
    patchVertices = count;
    glPatchParameteri(GL_PATCH_VERTICES, GLint(count));
}

void GLDispatch::SetStencilState(const TranslatedStencilStateGLES* record, int32_t ref)
{
    if (record == lastStencilState && ref == lastStencilRef)
        return;
    lastStencilState = record;
    lastStencilRef = ref;
    const StencilStateGLES& source = record->source;
    if (source.enabled)
        Enable(kGLStencilTest);
    else
        Disable(kGLStencilTest);
    glStencilFuncSeparate(GL_FRONT, record->frontCompare, ref, source.readMask);
    glStencilOpSeparate(GL_FRONT, record->frontFail, record->frontDepthFail, record->frontPass);
    glStencilFuncSeparate(GL_BACK, record->backCompare, ref, source.readMask);
    glStencilOpSeparate(GL_BACK, record->backFail, record->backDepthFail, record->backPass);
    glStencilMask(source.writeMask);
}

void GLDispatch::ResetState(const GLContextObject& defaultFramebuffer, const GLContextObject& defaultVertexArrayObject)
{
    const GraphicsCapsGLES& caps = CurrentCapsGLES();
    const GraphicsCaps& engine = GetGraphicsCaps();
    // 1.
    currentContext = ContextOrMarker();
    ownerThread = Thread::GetCurrentThreadID();
    cacheValid = false;
    enabledCapabilities = 0;
    // 2.
    glDisable(GL_DEPTH_TEST);
    Disable(kGLBlend);
    Disable(kGLSampleAlphaToCoverage);
    Disable(kGLStencilTest);
    Disable(kGLPolygonOffsetFill);
    Disable(kGLScissorTest);
    Enable(kGLDither);
    // 3.
    if (IsGLDesktopLevel(caps.level) && engine.hasMultiSampleRenderTextures)
        Enable(kGLMultisample);
    if (caps.isDesktopContext)
        Enable(kGLTextureCubeMapSeamless);
    if (caps.isDesktop)
        Enable(kGLProgramPointSize);
    // 4.
    glDepthMask(GL_FALSE);
    Enable(kGLDepthTest);
    glDepthFunc(GL_ALWAYS);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    glStencilFuncSeparate(GL_FRONT, GL_ALWAYS, 0, 255);
    glStencilOpSeparate(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilFuncSeparate(GL_BACK, GL_ALWAYS, 0, 255);
    glStencilOpSeparate(GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP);
    glStencilMask(255);
    // 5.
    SetCullMode(2);
    glFrontFace(GL_CW);
    if (caps.hasPolygonMode)
        SetWireframe(false);
    SetClipDistances(0);
    // 6.
    for (GLuint& sampler : unitSamplers)
        sampler = kGLNoName;
    if (caps.hasSamplerObjects)
    {
        const uint32_t units = std::min<uint32_t>(engine.maxTexUnits, kGLMaxTextureUnits);
        for (uint32_t unit = 0; unit < units; ++unit)
        {
            if (unitSamplers[unit] == 0)
                continue;
            unitSamplers[unit] = 0;
            glBindSampler(unit, 0);
        }
    }
    // 7.
    for (int index : {0, 1, 2, 4})
        bufferBindings[index] = kGLNoName;
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    if (caps.hasDrawIndirect)
        glBindBuffer(GL_DRAW_INDIRECT_BUFFER, 0);
    if (caps.hasCopyBuffer)
    {
        glBindBuffer(GL_COPY_READ_BUFFER, 0);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    // 8.
    if (caps.hasUniformBuffers)
        for (uint32_t i = 0; i < caps.maxUniformBufferBindings && i < 64; ++i)
        {
            bufferBindings[kGLUniformBindingFirst + i] = kGLNoName;
            glBindBufferBase(GL_UNIFORM_BUFFER, i, 0);
        }
    patchVertices = kGLNoName;
    for (uint32_t i = 0; i < caps.maxTransformFeedbackBuffers && i < 4; ++i)
    {
        bufferBindings[kGLTransformFeedbackBindingFirst + i] = kGLNoName;
        glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, i, 0);
    }
    if (engine.shaderCaps & kShaderCapsCompute)
    {
        for (int32_t i = 0; i < caps.maxStorageBufferBindings && i < 24; ++i)
        {
            bufferBindings[kGLShaderStorageBindingFirst + i] = kGLNoName;
            glBindBufferBase(GL_SHADER_STORAGE_BUFFER, GLuint(i), 0);
        }
        for (uint32_t i = 0; i < caps.maxAtomicCounterBufferBindings && i < 8; ++i)
        {
            bufferBindings[kGLAtomicCounterBindingFirst + i] = kGLNoName;
            glBindBufferBase(GL_ATOMIC_COUNTER_BUFFER, i, 0);
        }
        glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
    }
    // 9.
    currentProgram = 0;
    programUsesPatches = false;
    glUseProgram(0);
    // 10.
    activeTextureUnit = kGLNoName;
    const uint32_t units = std::min<uint32_t>(engine.maxTexUnits, kGLMaxTextureUnits);
    for (uint32_t unit = units; unit-- > 0;)
    {
        unitTextures[unit] = 0;
        BindTexture(unit, 0, GL_TEXTURE_2D);
    }
    // 11.
    if (IsGLLevelInRange(caps.level, kGLContextLevelES30, kGLContextLevelGL45))
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // 12.
    framebuffers[0] = framebuffers[1] = {kGLNoName, kNoContext};
    BindFramebuffer(0, defaultFramebuffer.name, defaultFramebuffer.context);
    BindFramebuffer(1, 0, kGLAnyContext);
    // 13.
    defaultVertexArray = defaultVertexArrayObject;
    if (caps.useVertexArrayObjects)
    {
        vertexArray = {kGLNoName, kNoContext};
        BindVertexArray(defaultVertexArray.name, defaultVertexArray.context);
    }
    // 14.
    for (uint32_t i = 0; i < caps.maxVertexAttribs && i < kGLMaxVertexAttributes; ++i)
        DisableVertexAttrib(i);
    // 15.
    cacheValid = true;
}
