#include <cstring>

#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

GLuint GLDispatch::CreateBuffer(uint32_t target, GLsizeiptr size, const void* data, GLenum glUsage)
{
    GLuint name = 0;
    glGenBuffers(1, &name);
    const GLenum glTarget = BindBuffer(name, target);
    glBufferData(glTarget, size, data, glUsage);
    return name;
}

void GLDispatch::DeleteBuffer(GLuint& name)
{
    if (!IsValidGLName(name))
        return;
    const GLuint deleted = name;
    auto clear = [&](int slot, GLenum target) {
        if (bufferBindings[slot] != deleted)
            return;
        bufferBindings[slot] = 0;
        glBindBuffer(target, 0);
    };
    clear(kGLBufferTargetArray, GL_ARRAY_BUFFER);
    if (bufferBindings[kGLBufferTargetElementArray] == deleted)
    {
        clear(kGLBufferTargetElementArray, GL_ELEMENT_ARRAY_BUFFER);
        vertexInputChanged = true;
    }
    if (CurrentCapsGLES().hasCopyBuffer)
    {
        clear(kGLBufferTargetCopyRead, GL_COPY_READ_BUFFER);
        clear(kGLBufferTargetCopyWrite, GL_COPY_WRITE_BUFFER);
    }
    if (GetGraphicsCaps().shaderCaps & kShaderCapsCompute)
        clear(kGLBufferTargetDispatchIndirect, GL_DISPATCH_INDIRECT_BUFFER);
    if (CurrentCapsGLES().hasDrawIndirect)
        clear(kGLBufferTargetDrawIndirect, GL_DRAW_INDIRECT_BUFFER);
    struct Range
    {
        int first, count;
        GLenum target;
    };
    const Range ranges[] = {{kGLUniformBindingFirst, 64, GL_UNIFORM_BUFFER},
                            {kGLTransformFeedbackBindingFirst, 4, GL_TRANSFORM_FEEDBACK_BUFFER},
                            {kGLShaderStorageBindingFirst, 24, GL_SHADER_STORAGE_BUFFER},
                            {kGLAtomicCounterBindingFirst, 8, GL_ATOMIC_COUNTER_BUFFER}};
    for (const Range& range : ranges)
        for (int i = 0; i < range.count; ++i)
        {
            if (bufferBindings[range.first + i] != deleted)
                continue;
            bufferBindings[range.first + i] = 0;
            glBindBufferBase(range.target, GLuint(i), 0);
        }
    glDeleteBuffers(1, &name);
    name = kGLNoName;
}

GLuint GLDispatch::BufferData(GLuint name, uint32_t target, GLsizeiptr size, const void* data, GLenum glUsage)
{
    const GLenum glTarget = BindBuffer(name, target);
    glBufferData(glTarget, size, data, glUsage);
    if (CurrentCapsGLES().unbindBufferAfterUpdate)
        UnbindBuffer(target);
    return name;
}

void GLDispatch::BufferSubData(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr size, const void* data)
{
    const GLenum glTarget = BindBuffer(name, target);
    glBufferSubData(glTarget, offset, size, data);
    if (CurrentCapsGLES().unbindBufferAfterUpdate)
        UnbindBuffer(target);
}

void* GLDispatch::MapBuffer(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr length, GLbitfield access)
{
    const GLenum glTarget = BindBuffer(name, target);
    void* pointer = glMapBufferRange(glTarget, offset, length, access);
    if (CurrentCapsGLES().unbindBufferAfterUpdate)
        UnbindBuffer(target);
    return pointer;
}

void GLDispatch::UnmapBuffer(GLuint name, uint32_t target)
{
    const GLenum glTarget = BindBuffer(name, target);
    glUnmapBuffer(glTarget);
    if (CurrentCapsGLES().unbindBufferAfterUpdate)
        UnbindBuffer(target);
}

void GLDispatch::FlushMappedBuffer(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr length)
{
    const GLenum glTarget = BindBuffer(name, target);
    glFlushMappedBufferRange(glTarget, offset, length);
    if (CurrentCapsGLES().unbindBufferAfterUpdate)
        UnbindBuffer(target);
}

void GLDispatch::CopyBufferSubData(GLuint sourceName, GLuint destinationName, GLintptr sourceOffset,
                                   GLintptr destinationOffset, GLsizeiptr size)
{
    BindBuffer(destinationName, kGLBufferTargetCopyWrite);
    BindBufferToOwnTarget(sourceName, kGLBufferTargetCopyRead);
    glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, sourceOffset, destinationOffset, size);
}

void GLDispatch::ClearBuffer(GLuint name, uint32_t target, GLintptr offset, GLsizeiptr length)
{
    void* pointer = MapBuffer(name, target, offset, length, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (pointer != nullptr)
        memset(pointer, 0, size_t(length));
    UnmapBuffer(name, target);
}
