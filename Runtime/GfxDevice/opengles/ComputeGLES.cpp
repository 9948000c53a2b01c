#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
constexpr uint32_t kBarrierBits[kTrackedBarrierCount] = {1,   2,    4,    8,    32,   64,  128,
                                                         256, 512, 1024, 2048, 4096, 8192};
constexpr uint32_t kAutoAfterIssue = 15407;
constexpr uint32_t kAutoCompute = 14380;
constexpr uint32_t kCounterBytes = kAtomicCounterSlotsGLES * 4;
constexpr uint32_t kTargetIndirectArguments = 0x40;

bool HasCompute()
{
    return (GetGraphicsCaps().shaderCaps & kShaderCapsCompute) != 0;
}

bool WrittenSince(const DeviceStateGLES& state, int index, uint64_t stamp)
{
    return state.lastBarrier[index] < stamp;
}
} // namespace

uint32_t BarrierBitGLES(int index)
{
    return index >= 0 && index < kTrackedBarrierCount ? kBarrierBits[index] : 0;
}

int BarrierIndexGLES(uint32_t bit)
{
    for (int i = 0; i < kTrackedBarrierCount; ++i)
        if (kBarrierBits[i] == bit)
            return i;
    return -1;
}

// ---- barriers

void GfxDeviceGLES::MemoryBarrierGLES(uint32_t bits)
{
    api.glMemoryBarrier(bits);
    ++state.barriersIssued;
    state.lastBarrierBits = bits;
}

void GfxDeviceGLES::IssueBarrierIfNeeded(uint64_t stamp, int index)
{
    if (!WrittenSince(state, index, stamp))
        return;
    MemoryBarrierGLES(kBarrierBits[index]);
    state.lastBarrier[index] = state.barrierCounter;
    ++state.barrierCounter;
    state.pendingBarriers &= ~kBarrierBits[index];
}

void GfxDeviceGLES::IssueAutoBarriers()
{
    if (state.pendingBarriers == 0)
        return;
    const uint32_t bits = state.pendingBarriers & state.autoBarriers;
    if (bits != 0)
        MemoryBarrierGLES(bits);
    for (int i = 0; i < kTrackedBarrierCount; ++i)
        if (bits & kBarrierBits[i])
        {
            state.lastBarrier[i] = state.barrierCounter;
            state.pendingBarriers &= ~kBarrierBits[i];
        }
    ++state.barrierCounter;
    state.autoBarriers = kAutoAfterIssue;
}

void GfxDeviceGLES::AddPendingBarrierIfWritten(int index, uint64_t stamp)
{
    if (WrittenSince(state, index, stamp))
        state.pendingBarriers |= kBarrierBits[index];
}

// ---- programs and uniforms

ComputeProgram* GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size, const char* name)
{
    (void)name;
    if (!HasCompute() || code == nullptr)
        return nullptr;
    const std::string text(reinterpret_cast<const char*>(code), size);
    GLuint shader = api.CreateShader(kGLShaderStageCompute, text.c_str());
    if (!api.CheckShader(shader))
        return nullptr;
    GLuint program = api.CreateComputeProgram(shader);
    api.DeleteShader(shader);
    if (!api.CheckProgram(program))
    {
        LOG_ERROR("ERROR: Unable to link compute shader!");
        api.DeleteProgram(program);
        return nullptr;
    }
    ComputeProgramGLES* record = new ComputeProgramGLES();
    record->program = program;
    return reinterpret_cast<ComputeProgram*>(record);
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgram*& program)
{
    ComputeProgramGLES* record = AsComputeProgramGLES(program);
    if (record == nullptr)
        return;
    api.DeleteProgram(record->program);
    delete record;
    program = nullptr;
}

void GfxDeviceGLES::SetComputeUniformGLES(ComputeProgram* program, const ComputeUniformGLES& uniform,
                                          uint32_t byteSize, const void* data)
{
    ComputeProgramGLES* record = AsComputeProgramGLES(program);
    if (record == nullptr || data == nullptr)
        return;
    const uint64_t n = byteSize / 4;
    const uint64_t expected = uint64_t(uniform.columns) * uniform.rows * uniform.arraySize;
    if (n > expected)
        LOG_WARNING("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The "
                    "excess data is being discarded.",
                    int(n), int(expected));
    else if (n < expected)
    {
        LOG_ERROR("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set "
                  "uniform.",
                  int(n), int(expected));
        return;
    }
    const GLuint p = record->program;
    const GLint loc = uniform.location;
    const GLsizei count = GLsizei(uniform.arraySize);
    const uint32_t c = uniform.columns, r = uniform.rows;
    const float* f = static_cast<const float*>(data);
    const GLint* i = static_cast<const GLint*>(data);
    const GLuint* u = static_cast<const GLuint*>(data);
    if (uniform.type == 0)
    {
        if (r == 1)
        {
            switch (c)
            {
            case 1: api.glProgramUniform1fv(p, loc, count, f); break;
            case 2: api.glProgramUniform2fv(p, loc, count, f); break;
            case 3: api.glProgramUniform3fv(p, loc, count, f); break;
            case 4: api.glProgramUniform4fv(p, loc, count, f); break;
            default: break;
            }
            return;
        }
        using MatrixSetter = void (*)(GLuint, GLint, GLsizei, GLboolean, const GLfloat*);
        // [rows - 2][columns - 2]; no form exists for one column.
        const MatrixSetter setters[3][3] = {
            {api.glProgramUniformMatrix2fv, api.glProgramUniformMatrix2x3fv, api.glProgramUniformMatrix2x4fv},
            {api.glProgramUniformMatrix3x2fv, api.glProgramUniformMatrix3fv, api.glProgramUniformMatrix3x4fv},
            {api.glProgramUniformMatrix4x2fv, api.glProgramUniformMatrix4x3fv, api.glProgramUniformMatrix4fv},
        };
        if (r >= 2 && r <= 4 && c >= 2 && c <= 4 && setters[r - 2][c - 2] != nullptr)
            setters[r - 2][c - 2](p, loc, count, GL_FALSE, f);
        return;
    }
    if (uniform.type == 1)
    {
        switch (c)
        {
        case 1: api.glProgramUniform1iv(p, loc, count, i); break;
        case 2: api.glProgramUniform2iv(p, loc, count, i); break;
        case 3: api.glProgramUniform3iv(p, loc, count, i); break;
        case 4: api.glProgramUniform4iv(p, loc, count, i); break;
        default: break;
        }
        return;
    }
    switch (c)
    {
    case 1: api.glProgramUniform1uiv(p, loc, count, u); break;
    case 2: api.glProgramUniform2uiv(p, loc, count, u); break;
    case 3: api.glProgramUniform3uiv(p, loc, count, u); break;
    case 4: api.glProgramUniform4uiv(p, loc, count, u); break;
    default: break;
    }
}

// ---- compute-buffer data

void GfxDeviceGLES::SetComputeBufferData(GfxBuffer* buffer, const void* data, size_t size, size_t offset)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr || data == nullptr)
        return;
    const uint64_t total = gles->GetSize();
    if (size == 0 && offset <= total)
        size = size_t(total - offset);
    if (offset > total || size > total - offset)
    {
        LOG_ERROR("SetComputeBufferData: %zu bytes at %zu are outside a buffer of %llu bytes", size, offset,
                  (unsigned long long)total);
        return;
    }
    IssueBarrierIfNeeded(gles->gpu.writeStamp, kBarrierBufferUpdate);
    DataBufferGLES* store = gles->EnsureStore(gles->store, total, gles->usage);
    if (store == nullptr)
        return;
    store->EnsureSize(total);
    store->Upload(offset, size, data);
    gles->gpu.writeStamp = state.barrierCounter;
    AddPendingBarrierIfWritten(kBarrierBufferUpdate, gles->gpu.writeStamp);
}

void GfxDeviceGLES::GetComputeBufferData(GfxBuffer* buffer, void* destination, size_t size, size_t offset)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr || destination == nullptr || size == 0)
        return;
    // Only the buffer's own bytes: a range past it would map and copy what
    // is not there.
    const uint64_t total = gles->GetSize();
    if (offset > total || size > total - offset)
    {
        LOG_ERROR("GetComputeBufferData: %zu bytes at %zu are outside a buffer of %llu bytes", size, offset,
                  (unsigned long long)total);
        return;
    }
    IssueBarrierIfNeeded(gles->gpu.writeStamp, kBarrierBufferUpdate);
    if (gles->store == nullptr)
        return;
    const void* mapped = gles->store->Map(offset, size, GL_MAP_READ_BIT);
    if (mapped == nullptr)
    {
        LOG_ERROR("GetComputeBufferData: the buffer could not be mapped for reading");
        gles->store->Unmap();
        return;
    }
    std::memcpy(destination, mapped, size);
    gles->store->Unmap();
}

DataBufferGLES* GfxDeviceGLES::CounterStore(BufferGLES& buffer)
{
    if (buffer.counterStore == nullptr)
        buffer.counterStore = GetBufferManager().Acquire(4, kDataBufferUsageCompute, true);
    buffer.counterStore->EnsureSize(4);
    return buffer.counterStore;
}

void GfxDeviceGLES::SetComputeBufferCounterValue(GfxBuffer* buffer, uint32_t value)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr)
        return;
    CounterStore(*gles)->Upload(0, 4, &value);
    const int32_t slot = gles->gpu.atomicSlot;
    if (slot >= 0 && state.atomicCounterOwners[slot] == gles && state.atomicCounterBuffer != nullptr)
        state.atomicCounterBuffer->Upload(uint64_t(slot) * 4, 4, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(GfxBuffer* source, GfxBuffer* destination, uint32_t offset)
{
    BufferGLES* from = static_cast<BufferGLES*>(source);
    BufferGLES* to = static_cast<BufferGLES*>(destination);
    if (from == nullptr || to == nullptr || from->gpu.counterBinding < 0 || state.atomicCounterBuffer == nullptr)
        return;
    if (uint64_t(offset) + 4 > to->GetSize())
    {
        LOG_ERROR("CopyComputeBufferCount: offset %u is outside a buffer of %llu bytes", offset,
                  (unsigned long long)to->GetSize());
        return;
    }
    IssueBarrierIfNeeded(from->gpu.writeStamp, kBarrierBufferUpdate);
    IssueBarrierIfNeeded(from->gpu.counterStamp, kBarrierAtomicCounter);
    IssueBarrierIfNeeded(to->gpu.writeStamp, kBarrierBufferUpdate);
    DataBufferGLES* store = to->EnsureStore(to->store, to->GetSize(), to->usage);
    const int32_t slot = from->gpu.atomicSlot;
    if (slot >= 0 && state.atomicCounterOwners[slot] == from)
        store->CopyFrom(*state.atomicCounterBuffer, uint64_t(slot) * 4, offset, 4);
    else
        store->CopyFrom(*CounterStore(*from), 0, offset, 4);
}

// ---- binding

bool GfxDeviceGLES::BindComputeBuffer(GfxBuffer* buffer, int32_t binding, int32_t counterBinding,
                                      int32_t counterOffset, bool markUsed, bool markWritten)
{
    BufferGLES* gles = static_cast<BufferGLES*>(buffer);
    if (gles == nullptr)
        return false;
    // The counter's slot indexes a 256-entry table and a 1024-byte buffer:
    // offsets past them (GL allows larger counter buffers) are refused.
    if (counterBinding >= 0 && (counterOffset < 0 || uint32_t(counterOffset) >= kCounterBytes || counterOffset % 4))
    {
        LOG_ERROR("Compute buffer counter offset %d is outside the %u-byte counter buffer", counterOffset,
                  kCounterBytes);
        return false;
    }
    DataBufferGLES* store = gles->EnsureStore(gles->store, gles->GetSize(), gles->usage);
    if (binding != kNoBufferBinding && (uint32_t(binding) & 0xC0000000u) == 0 && store != nullptr)
        api.BindShaderStorageBuffer(uint32_t(binding), store->name);
    if (markUsed && store != nullptr)
        store->MarkUsed();
    AddPendingBarrierIfWritten(kBarrierShaderStorage, gles->gpu.writeStamp);
    if (gles->GetDesc().target & kTargetIndirectArguments)
        AddPendingBarrierIfWritten(kBarrierCommand, gles->gpu.writeStamp);
    if (markWritten)
    {
        // A shader write advances the counter: a barrier issued from now on
        // covers it.
        gles->gpu.writeStamp = ++state.barrierCounter;
        if (store != nullptr)
            store->MarkWritten();
    }
    if (counterBinding < 0)
        return true;

    gles->gpu.counterBinding = counterBinding;
    gles->gpu.counterOffset = counterOffset;
    if (state.atomicCounterBuffer == nullptr)
        state.atomicCounterBuffer = GetBufferManager().Acquire(kCounterBytes, 10, true);
    DataBufferGLES& counters = *state.atomicCounterBuffer;
    counters.EnsureSize(kCounterBytes);
    const int32_t slot = counterOffset / 4;
    BufferGLES* owner = state.atomicCounterOwners[slot];
    if (owner != nullptr && owner != gles)
    {
        // The slot's counter goes home before another takes its place.
        IssueBarrierIfNeeded(owner->gpu.counterStamp, kBarrierAtomicCounter);
        CounterStore(*owner)->CopyFrom(counters, uint64_t(slot) * 4, 0, 4);
        owner->gpu.atomicSlot = -1;
        state.atomicCounterOwners[slot] = nullptr;
    }
    if (state.atomicCounterOwners[slot] != gles)
    {
        IssueBarrierIfNeeded(gles->gpu.counterStamp, kBarrierAtomicCounter);
        const int32_t previous = gles->gpu.atomicSlot;
        if (previous >= 0 && state.atomicCounterOwners[previous] == gles)
        {
            counters.CopyFrom(counters, uint64_t(previous) * 4, uint64_t(slot) * 4, 4);
            state.atomicCounterOwners[previous] = nullptr;
        }
        else
        {
            counters.CopyFrom(*CounterStore(*gles), 0, uint64_t(slot) * 4, 4);
        }
    }
    else
    {
        AddPendingBarrierIfWritten(kBarrierAtomicCounter, gles->gpu.counterStamp);
    }
    gles->gpu.counterStamp = state.barrierCounter;
    gles->gpu.atomicSlot = slot;
    state.atomicCounterOwners[slot] = gles;
    api.BindAtomicCounterBuffer(uint32_t(counterBinding), counters.name);
    return true;
}

void GfxDeviceGLES::ForgetComputeBuffer(BufferGLES* buffer)
{
    for (BufferGLES*& owner : state.atomicCounterOwners)
        if (owner == buffer)
            owner = nullptr;
    for (BufferGLES*& target : state.randomWriteBuffers)
        if (target == buffer)
            target = nullptr;
}

void GfxDeviceGLES::ReleaseAtomicCounters()
{
    for (BufferGLES*& owner : state.atomicCounterOwners)
        if (owner != nullptr)
        {
            owner->gpu.atomicSlot = -1;
            owner = nullptr;
        }
    if (state.atomicCounterBuffer != nullptr)
        state.atomicCounterBuffer->Release();
    state.atomicCounterBuffer = nullptr;
}

// ---- random-write targets

void GfxDeviceGLES::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (index < 0 || index >= kRandomWriteSlotsGLES)
    {
        LOG_WARNING("Random write target index out of bounds");
        return;
    }
    state.randomWriteTextures[index] = texture;
    state.randomWriteBuffers[index] = nullptr;
    state.maxRandomWriteIndex = std::max(state.maxRandomWriteIndex, int32_t(index));
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int index, GfxBuffer* buffer)
{
    if (index < 0 || index >= kRandomWriteSlotsGLES)
    {
        LOG_WARNING("Random write target index out of bounds");
        return;
    }
    state.randomWriteBuffers[index] = static_cast<BufferGLES*>(buffer);
    state.randomWriteTextures[index] = TextureID();
    state.maxRandomWriteIndex = std::max(state.maxRandomWriteIndex, int32_t(index));
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int i = 0; i <= state.maxRandomWriteIndex && i < kRandomWriteSlotsGLES; ++i)
    {
        state.randomWriteTextures[i] = TextureID();
        state.randomWriteBuffers[i] = nullptr;
    }
    state.maxRandomWriteIndex = -1;
}

bool GfxDeviceGLES::HasActiveRandomWriteTargets() const
{
    return state.maxRandomWriteIndex != -1;
}

// ---- dispatch

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgram* program, int x, int y, int z)
{
    ComputeProgramGLES* record = AsComputeProgramGLES(program);
    if (record == nullptr)
        return;
    UseProgramGLES(state, record->program, false, 0, 0);
    state.autoBarriers = kAutoCompute;
    IssueAutoBarriers();
    api.DispatchCompute(uint32_t(x), uint32_t(y), uint32_t(z));
}

void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgram* program, GfxBuffer* args, uint32_t offset)
{
    ComputeProgramGLES* record = AsComputeProgramGLES(program);
    BufferGLES* gles = static_cast<BufferGLES*>(args);
    if (record == nullptr || gles == nullptr || gles->store == nullptr)
        return;
    if (uint64_t(offset) + 12 > gles->GetSize())
    {
        LOG_ERROR("DispatchComputeIndirect: arguments at %u are outside a buffer of %llu bytes", offset,
                  (unsigned long long)gles->GetSize());
        return;
    }
    UseProgramGLES(state, record->program, false, 0, 0);
    state.autoBarriers = kAutoCompute;
    AddPendingBarrierIfWritten(kBarrierCommand, gles->gpu.writeStamp);
    IssueAutoBarriers();
    api.DispatchComputeIndirect(gles->store->name, intptr_t(offset));
}
