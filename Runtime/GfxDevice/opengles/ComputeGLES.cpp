#include "Runtime/GfxDevice/opengles/ComputeGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/ProgramParameterSet.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GLTranslation.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

namespace
{
constexpr uint32_t kBarrierBits[kTrackedBarrierCount] = {1,   2,    4,    8,    32,   64,  128,
                                                         256, 512, 1024, 2048, 4096, 8192};
constexpr uint32_t kAutoAfterIssue = 15407;
constexpr uint32_t kAutoCompute = 14380;
constexpr uint32_t kCounterBytes = kAtomicCounterSlotsGLES * 4;
constexpr uint32_t kTargetIndirectArguments = 0x40;
constexpr uint32_t kBufferTextureFormat = 49; // one 32-bit float per element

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

void GfxDeviceGLES::SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform,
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
    if (binding != kNoBufferBinding && store != nullptr)
    {
        if ((uint32_t(binding) & 0xC0000000u) == 0)
            api.BindShaderStorageBuffer(uint32_t(binding), store->name);
        else
            BindBufferTexture(*gles, *store, binding);
    }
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

// ---- images and buffer textures

void GfxDeviceGLES::BindImage(TextureID texture, uint32_t unit)
{
    if (!texture.IsValid())
        return;
    TextureGLES* record = GetTextureGLES(texture);
    if (record == nullptr || record->name == 0)
        return;
    GLenum format =
        record->internalFormat != 0 ? record->internalFormat : api.Translation().GetFormatDesc(record->format).internalFormat;
    GLuint name = record->name;
    if (format == GL_SRGB8 || format == GL_SRGB8_ALPHA8)
    {
        // Images have no sRGB formats: bind a linear view of the same texels.
        const GLenum linear = format == GL_SRGB8 ? GL_RGB8 : GL_RGBA8;
        if (record->viewName == 0)
        {
            if (!CurrentCapsGLES().hasTextureViews || api.glTextureView == nullptr)
                return;
            GLuint view = api.GenTexture();
            const GLuint layers = record->target == GL_TEXTURE_CUBE_MAP ? 6u
                                  : record->target == GL_TEXTURE_3D      ? 1u
                                                                         : std::max(record->depth, 1u);
            api.glTextureView(view, record->target, record->name, linear, 0, std::max(record->mipCount, 1u), 0,
                              layers);
            record->viewName = view;
        }
        name = record->viewName;
        format = linear;
    }
    AddPendingBarrierIfWritten(kBarrierImageAccess, record->writeStamp);
    record->writeStamp = ++state.barrierCounter;
    const GLboolean layered = record->target == GL_TEXTURE_2D || record->target == GL_TEXTURE_BUFFER ? GL_FALSE : GL_TRUE;
    api.glBindImageTexture(unit, name, 0, layered, 0, GL_READ_WRITE, format);
}

void GfxDeviceGLES::BindBufferTexture(BufferGLES& buffer, DataBufferGLES& store, int32_t binding)
{
    if (!CurrentCapsGLES().hasTextureBuffer)
        return;
    if (buffer.gpu.bufferTexture == 0)
    {
        const TextureID id = CreateTextureID();
        TextureGLES* record = GetOrCreateTextureGLES(GL_TEXTURE_BUFFER, id);
        if (record == nullptr)
            return;
        record->format = kBufferTextureFormat;
        record->internalFormat = api.Translation().GetFormatDesc(kBufferTextureFormat).internalFormat;
        buffer.gpu.bufferTexture = id.m_ID;
    }
    TextureGLES* record = GetTextureGLES(TextureID(buffer.gpu.bufferTexture));
    if (record == nullptr)
        return;
    // A write may have swapped the buffer's store for a fresh one.
    if (buffer.gpu.bufferTextureStore != store.name)
    {
        api.TextureBuffer(record->name, kBufferTextureFormat, store.name);
        buffer.gpu.bufferTextureStore = store.name;
    }
    if (binding < 0)
    {
        AddPendingBarrierIfWritten(kBarrierTextureFetch, buffer.gpu.writeStamp);
        SetTexture(record->name, GL_TEXTURE_BUFFER, uint32_t(binding) & 0xFFFFu, 0xFFFFFFFFu);
    }
    else
    {
        BindImage(TextureID(buffer.gpu.bufferTexture), uint32_t(binding) & 0x3FFFFFFFu);
    }
}

// ---- compute buffers by identifier and constant buffers

BufferGLES* GfxDeviceGLES::FindComputeBuffer(uint32_t id) const
{
    const auto found = m_ComputeBuffers.find(id);
    return id != 0 && found != m_ComputeBuffers.end() ? found->second : nullptr;
}

void GfxDeviceGLES::CreateComputeConstantBuffers(int count, const uint32_t* sizes, GfxBuffer** outBuffers)
{
    for (int i = 0; i < count; ++i)
    {
        outBuffers[i] = nullptr;
        if (!HasCompute() || sizes[i] == 0)
            continue;
        GfxBufferDesc desc;
        desc.size = sizes[i];
        desc.computeBufferID = GetNextAsyncFenceID();
        BufferGLES* buffer = BRUME_NEW_ALIGNED(BufferGLES, kMemGfxDevice, 16)(desc);
        buffer->usage = kDataBufferUsageConstant;
        buffer->EnsureStore(buffer->store, desc.size, buffer->usage);
        m_ConstantBuffers[desc.computeBufferID] = buffer;
        outBuffers[i] = buffer;
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(int count, GfxBuffer** buffers)
{
    for (int i = 0; i < count; ++i)
    {
        BufferGLES* buffer = static_cast<BufferGLES*>(buffers[i]);
        if (buffer == nullptr)
            continue;
        const auto found = m_ConstantBuffers.find(buffer->GetDesc().computeBufferID);
        if (found == m_ConstantBuffers.end() || found->second != buffer)
            continue;
        m_ConstantBuffers.erase(found);
        BRUME_DELETE(buffer, kMemGfxDevice);
        buffers[i] = nullptr;
    }
}

void GfxDeviceGLES::ReleaseComputeConstantBuffers(bool destroy)
{
    for (auto& entry : m_ConstantBuffers)
    {
        BufferGLES* buffer = entry.second;
        if (buffer->store != nullptr)
            buffer->store->Release();
        buffer->store = nullptr;
        if (destroy)
            BRUME_DELETE(buffer, kMemGfxDevice);
    }
    if (destroy)
        m_ConstantBuffers.clear();
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(int count, GfxBuffer** buffers, uint32_t dirtyMask, size_t dataSize,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int* bindPoints)
{
    for (int i = 0; i < count && i < 32; ++i)
    {
        BufferGLES* buffer = static_cast<BufferGLES*>(buffers[i]);
        if (bindPoints[i] < 0 || buffer == nullptr)
            continue;
        const auto found = m_ConstantBuffers.find(buffer->GetDesc().computeBufferID);
        if (found == m_ConstantBuffers.end() || found->second != buffer)
            continue;
        if (dirtyMask & (1u << i))
        {
            // Only bytes of the data block that fit the buffer are written.
            const uint64_t size = std::min<uint64_t>(sizes[i], buffer->GetSize());
            if (data == nullptr || uint64_t(offsets[i]) > dataSize || size > dataSize - offsets[i])
            {
                LOG_ERROR("Compute constant buffer %d: %u bytes at %u are outside the %zu-byte data block", i,
                          sizes[i], offsets[i], dataSize);
                continue;
            }
            DataBufferGLES* store = buffer->EnsureStore(buffer->store, buffer->GetSize(), buffer->usage);
            if (store == nullptr)
                continue;
            store->Upload(0, size, data + offsets[i]);
        }
        if (buffer->store != nullptr)
        {
            api.BindUniformBuffer(uint32_t(bindPoints[i]), buffer->store->name);
            buffer->store->MarkUsed();
        }
    }
}

// ---- resources of a dispatch

void GfxDeviceGLES::UpdateComputeResources(const void* textures, const void* buffers, const void* samplers)
{
    (void)samplers;
    if (const ComputeTextureSlots* t = static_cast<const ComputeTextureSlots*>(textures))
        for (uint32_t i = 0; i < t->count; ++i)
        {
            if (!t->textures[i].IsValid())
                continue;
            TextureGLES* record = GetTextureGLES(t->textures[i]);
            if (record == nullptr)
                continue;
            AddPendingBarrierIfWritten(kBarrierTextureFetch, record->writeStamp);
            SetTexture(record->name, GetDefaultTextureTargetGLES(t->dimensions[i]), uint32_t(t->units[i]),
                       t->samplerKeys != nullptr ? t->samplerKeys[i] : 0xFFFFFFFFu);
        }
    const ComputeBufferSlots* b = static_cast<const ComputeBufferSlots*>(buffers);
    if (b == nullptr)
        return;
    auto counter = [](const int32_t* values, uint32_t i) { return values != nullptr ? values[i] : -1; };
    auto offset = [](const int32_t* values, uint32_t i) { return values != nullptr ? values[i] : 0; };
    for (uint32_t i = 0; i < b->count; ++i)
        BindComputeBuffer(b->buffers[i], b->bindings[i], counter(b->counterBindings, i), offset(b->counterOffsets, i),
                          true, false);
    for (uint32_t i = 0; i < b->randomWriteCount; ++i)
    {
        const int32_t binding = b->randomWriteBindings[i];
        if (binding < 0)
            BindImage(b->randomWriteTextures[i], uint32_t(binding) & 0x7FFFFFFFu);
        else
            BindComputeBuffer(b->randomWriteBuffers[i], binding, counter(b->randomWriteCounterBindings, i),
                              offset(b->randomWriteCounterOffsets, i), false, true);
    }
}

// ---- reflection of a compute program

namespace
{
uint32_t UniformType(int32_t reflectedType)
{
    // Reflection bases: 0 float, 1 int, 2 bool (set as int), 5 unsigned.
    return reflectedType == 0 ? 0u : reflectedType == 1 || reflectedType == 2 ? 1u : 2u;
}

template <typename Entry> Entry* FindByName(dynamic_array<Entry>& entries, int32_t name)
{
    for (Entry& entry : entries)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

// The offset of a storage buffer's counter ("<name>_counter") in its atomic
// counter buffer.
int32_t CounterOffset(GLDispatch& api, GLuint program, int32_t bufferName)
{
    const char* name = ShaderPropertyName::GetName(bufferName);
    if (name == nullptr)
        return 0;
    const std::string counter = std::string(name) + "_counter";
    const char* text = counter.c_str();
    GLuint index = GL_INVALID_INDEX;
    api.glGetUniformIndices(program, 1, &text, &index);
    if (index == GL_INVALID_INDEX)
        return 0;
    GLint offset = 0;
    api.glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_OFFSET, &offset);
    return offset;
}
} // namespace

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgram* program, void* resources)
{
    ComputeProgramGLES* record = AsComputeProgramGLES(program);
    ComputeResolveRequest* request = static_cast<ComputeResolveRequest*>(resources);
    if (record == nullptr || request == nullptr || request->resources == nullptr)
        return;
    ComputeProgramResources& out = *request->resources;
    const bool update = (request->flags & ComputeResolveRequest::kUpdateExisting) != 0;
    if (!update)
    {
        out.constantBuffers.clear();
        out.bindings.clear();
        out.textures.clear();
        out.storageBuffers.clear();
    }
    out.uniforms.clear();

    UseProgramGLES(state, record->program, false, 0, 0);
    ProgramParameterSet reflected;
    ReflectGLSLProgram(record->program, reflected, nullptr, nullptr);
    GLint groupSize[3] = {1, 1, 1};
    api.glGetProgramiv(record->program, GL_COMPUTE_WORK_GROUP_SIZE, groupSize);
    for (int i = 0; i < 3; ++i)
        out.threadGroupSize[i] = uint32_t(std::max(groupSize[i], 1));

    // Loose uniforms; matrices keep rows and columns in the order of the GL
    // setter's name, so the uniform setter picks the declared shape.
    for (const ValueParameter& value : reflected.m_Globals.values)
    {
        ComputeUniformDesc uniform;
        uniform.name = value.name;
        uniform.location = value.index;
        uniform.arraySize = uint32_t(std::max(value.arraySize, 1));
        uniform.type = UniformType(value.type);
        const bool matrix = (value.flags & 1) != 0 && value.rows > 1;
        uniform.rows = matrix ? value.columns : value.rows;
        uniform.columns = matrix ? value.rows : value.columns;
        out.uniforms.push_back(uniform);
    }

    for (const ConstantBufferParameter& cb : reflected.m_ConstantBuffers)
    {
        if (request->layouts != nullptr)
        {
            ComputeConstantBufferLayout* layout = FindByName(*request->layouts, cb.name);
            if (layout == nullptr)
            {
                request->layouts->push_back(ComputeConstantBufferLayout());
                layout = &request->layouts->back();
                layout->name = cb.name;
                layout->size = cb.size;
            }
            if (layout->members.empty())
                for (const ValueParameter& value : cb.list.values)
                {
                    ComputeConstantBufferMember member;
                    member.name = value.name;
                    member.offset = value.index;
                    member.type = value.type;
                    member.arraySize = value.arraySize;
                    member.rows = value.rows;
                    member.columns = value.columns;
                    layout->members.push_back(member);
                }
        }
        ComputeConstantBufferEntry* entry = update ? FindByName(out.constantBuffers, cb.name) : nullptr;
        if (entry == nullptr)
        {
            out.constantBuffers.push_back(ComputeConstantBufferEntry());
            entry = &out.constantBuffers.back();
            entry->name = cb.name;
        }
        entry->size = cb.size;
        entry->binding = cb.binding;
    }

    for (const TextureParameter& texture : reflected.m_Textures)
    {
        const int32_t sampler = texture.samplerIndex < 0 ? -1 : texture.samplerIndex;
        if (!update)
        {
            out.textures.push_back(ComputeTextureEntry{texture.name, texture.index, sampler, sampler, texture.dimension});
            continue;
        }
        if (ComputeTextureEntry* entry = FindByName(out.textures, texture.name))
        {
            entry->unit = texture.index;
            entry->sampler = entry->samplerUnit = sampler;
        }
        else if (ComputeStorageEntry* storage = FindByName(out.storageBuffers, texture.name))
        {
            storage->binding = texture.index;
        }
    }

    // Images and buffer textures (a binding with a top bit) against storage
    // buffers; a binding of -1 is a counter without a buffer.
    dynamic_array<ComputeBindingEntry> bindings(kMemTempAlloc);
    for (const RandomWriteParameter& image : reflected.m_RandomWrites)
        bindings.push_back(ComputeBindingEntry{image.name, image.index});
    for (const BufferParameter& buffer : reflected.m_Buffers)
    {
        if (buffer.index < 0 && buffer.index != -1)
        {
            bindings.push_back(ComputeBindingEntry{buffer.name, buffer.index});
            continue;
        }
        const int32_t counterOffset = buffer.count >= 0 ? CounterOffset(api, record->program, buffer.name) : -1;
        if (!update)
        {
            out.storageBuffers.push_back(ComputeStorageEntry{buffer.name, buffer.index, buffer.count, counterOffset});
            continue;
        }
        if (ComputeStorageEntry* entry = FindByName(out.storageBuffers, buffer.name))
        {
            entry->binding = buffer.index;
            entry->counterBinding = -1;
            entry->counterOffset = -1;
        }
    }
    if (!update)
    {
        for (const ComputeBindingEntry& entry : bindings)
            out.bindings.push_back(entry);
        return;
    }
    for (size_t i = 0; i < out.bindings.size();)
    {
        if (const ComputeBindingEntry* found = FindByName(bindings, out.bindings[i].name))
        {
            out.bindings[i].binding = found->binding;
            ++i;
        }
        else
        {
            out.bindings.erase(out.bindings.begin() + i);
        }
    }
}
