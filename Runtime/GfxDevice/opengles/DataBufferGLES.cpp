#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const GLenum kUsages[kDataBufferUsageCount] = {GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
                                               GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW,
                                               GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

GLDispatch& Api()
{
    return *GLDispatch::s_Current;
}
} // namespace

GLenum GetGLBufferUsage(uint32_t usage)
{
    return usage < kDataBufferUsageCount ? kUsages[usage] : GL_DYNAMIC_DRAW;
}

DataBufferGLES::DataBufferGLES(BufferManagerGLES& owner, uint64_t storeSize, uint32_t storeUsage, bool zeroFill)
    : pool(&owner), size(storeSize), usage(storeUsage), glUsage(GetGLBufferUsage(storeUsage))
{
    if (storeUsage >= kDataBufferUsageCount)
        ConsolePrintf("ERROR: Invalid DataBufferGLES usage: %d", int(storeUsage));
    if (zeroFill)
    {
        Allocate(storeSize, nullptr);
        Api().ClearBuffer(name, TargetForUsage(usage), 0, GLsizeiptr(storeSize));
    }
}

DataBufferGLES::~DataBufferGLES()
{
    if (name != 0)
        Api().DeleteBuffer(name);
}

uint32_t DataBufferGLES::TargetForUsage(uint32_t storeUsage)
{
    const GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    const uint32_t copyOrArray = caps.hasCopyBuffer ? kGLBufferTargetCopyWrite : kGLBufferTargetArray;
    if (storeUsage >= kDataBufferUsageCount)
        return kInvalidBufferTarget;
    if (storeUsage <= 2)
        return caps.bindBuffersToOwnTargets ? kGLBufferTargetArray : copyOrArray;
    if (storeUsage <= 6 && storeUsage >= 4)
    {
        if (caps.bindBuffersToOwnTargets)
            return kGLBufferTargetElementArray;
        return caps.hasCopyBuffer ? kGLBufferTargetCopyWrite : kGLBufferTargetElementArray;
    }
    return copyOrArray;
}

bool DataBufferGLES::IsInFlight() const
{
    return pool->frame >= useFrame && pool->lastCompleted < useFrame;
}

namespace
{
// An invalid usage binds to whatever scratch target the layer substitutes.
uint32_t BindTarget(uint32_t usage)
{
    const uint32_t target = DataBufferGLES::TargetForUsage(usage);
    return target == kInvalidBufferTarget ? uint32_t(kGLBufferTargetArray) : target;
}
} // namespace

void DataBufferGLES::Allocate(uint64_t newSize, const void* data)
{
    const uint32_t target = BindTarget(usage);
    if (name != 0)
        Api().BufferData(name, target, GLsizeiptr(newSize), data, glUsage);
    else
        name = Api().CreateBuffer(target, GLsizeiptr(newSize), data, glUsage);
    size = newSize;
    allocFrame = pool->frame;
    allocated = true;
}

void DataBufferGLES::EnsureSize(uint64_t newSize)
{
    if (allocated && size >= newSize)
        return;
    Allocate(newSize, nullptr);
}

void DataBufferGLES::Upload(uint64_t offset, uint64_t length, const void* data)
{
    if (!allocated)
    {
        if (offset == 0 && length == size)
        {
            Allocate(length, data);
            return;
        }
        Allocate(size, nullptr);
    }
    if (data != nullptr)
        Api().BufferSubData(name, BindTarget(usage), GLintptr(offset), GLsizeiptr(length), data);
    writeFrame = pool->frame;
}

void* DataBufferGLES::Map(uint64_t offset, uint64_t length, GLbitfield access)
{
    if (!allocated)
        Allocate(size, nullptr);
    mappedForRead = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return Api().MapBuffer(name, BindTarget(usage), GLintptr(offset), GLsizeiptr(length), access);
}

void DataBufferGLES::FlushMapped(uint64_t offset, uint64_t length)
{
    if (GraphicsCapsGLES::s_Current->hasMapBufferRange)
        Api().FlushMappedBuffer(name, BindTarget(usage), GLintptr(offset), GLsizeiptr(length));
}

void DataBufferGLES::Unmap()
{
    Api().UnmapBuffer(name, BindTarget(usage));
    if (!mappedForRead)
        writeFrame = pool->frame;
}

void DataBufferGLES::CopyFrom(const DataBufferGLES& source, uint64_t sourceOffset, uint64_t destinationOffset,
                              uint64_t length)
{
    if (!allocated)
        Allocate(size, nullptr);
    Api().CopyBufferSubData(source.name, name, GLintptr(sourceOffset), GLintptr(destinationOffset),
                            GLsizeiptr(length));
    writeFrame = pool->frame;
}

void DataBufferGLES::MarkWritten()
{
    writeFrame = pool->frame;
}

void DataBufferGLES::MarkUsed()
{
    useFrame = pool->frame;
}

void DataBufferGLES::Release()
{
    pool->Release(this);
}
