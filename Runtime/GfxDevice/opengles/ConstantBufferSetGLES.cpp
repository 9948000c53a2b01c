#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GLDispatch.h"

ConstantBufferSetGLES::ConstantBufferSetGLES() : m_Entries(kMemGfxDevice)
{
}

ConstantBufferSetGLES::~ConstantBufferSetGLES()
{
    Clear();
}

int ConstantBufferSetGLES::Find(uint64_t key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return int(i);
    return -1;
}

int ConstantBufferSetGLES::FindOrCreate(uint64_t key, const void* data, uint32_t length)
{
    const uint32_t size = uint32_t(key >> 32);
    // The layout comes from shader reflection: never copy past the buffer.
    const uint32_t copied = length < size ? length : size;
    const int found = Find(key);
    if (found >= 0)
    {
        if (data != nullptr)
        {
            ConstantBufferGLES* buffer = m_Entries[size_t(found)].buffer;
            memcpy(buffer->data, data, copied);
            buffer->dirty = 1;
        }
        return found;
    }
    ConstantBufferGLES* buffer = BRUME_NEW(ConstantBufferGLES, kMemGfxDevice)();
    buffer->data = static_cast<uint8_t*>(BRUME_MALLOC(kMemGfxDevice, size != 0 ? size : 1));
    buffer->size = size;
    memset(buffer->data, 0, size);
    if (data != nullptr)
        memcpy(buffer->data, data, copied);
    buffer->binding = -1;
    buffer->dirty = 1;
    buffer->store = GetBufferManager().Acquire(size, kDataBufferUsageConstant, false);
    m_Entries.push_back({key, buffer});
    return int(m_Entries.size() - 1);
}

void ConstantBufferSetGLES::SetBinding(int index, int slot)
{
    if (index < 0 || slot < 0 || size_t(index) >= m_Entries.size())
        return;
    m_Entries[size_t(index)].buffer->binding = int16_t(slot);
}

void ConstantBufferSetGLES::MoveBinding(int from, int to)
{
    if (from < 0 || to < 0 || size_t(from) >= m_Entries.size() || size_t(to) >= m_Entries.size())
        return;
    m_Entries[size_t(to)].buffer->binding = m_Entries[size_t(from)].buffer->binding;
    m_Entries[size_t(from)].buffer->binding = -1;
}

void ConstantBufferSetGLES::ResetBindings()
{
    for (Entry& entry : m_Entries)
        entry.buffer->binding = -1;
}

void ConstantBufferSetGLES::Write(int index, uint32_t offset, const void* data, uint32_t length)
{
    if (index < 0 || size_t(index) >= m_Entries.size())
        return;
    ConstantBufferGLES* buffer = m_Entries[size_t(index)].buffer;
    if (uint64_t(offset) + length > buffer->size)
        return;
    uint8_t* target = buffer->data + offset;
    if (length == 4)
    {
        uint32_t value, current;
        memcpy(&value, data, 4);
        memcpy(&current, target, 4);
        if (value == current)
            return;
        memcpy(target, &value, 4);
        buffer->dirty = 1;
        return;
    }
    if (memcmp(target, data, length) == 0)
        return;
    memcpy(target, data, length);
    buffer->dirty = 1;
}

void ConstantBufferSetGLES::LinkEyes(uint32_t leftName, uint32_t rightName, uint32_t targetName, uint32_t size)
{
    const int target = Find(MakeKey(size, targetName));
    if (target < 0)
        return;
    const int left = Find(MakeKey(size, leftName));
    const int right = Find(MakeKey(size, rightName));
    ConstantBufferGLES* buffer = m_Entries[size_t(target)].buffer;
    buffer->eyes[0] = left >= 0 ? m_Entries[size_t(left)].buffer : nullptr;
    buffer->eyes[1] = right >= 0 ? m_Entries[size_t(right)].buffer : nullptr;
}

void ConstantBufferSetGLES::Upload(int eye, bool onlySplit)
{
    for (Entry& entry : m_Entries)
    {
        ConstantBufferGLES* buffer = entry.buffer;
        if (eye < 2 && onlySplit && buffer->eyes[0] == buffer->eyes[1])
            continue;
        ConstantBufferGLES* written = eye < 2 && buffer->eyes[eye] != nullptr ? buffer->eyes[eye] : buffer;
        if (written->dirty)
        {
            if (written->store->IsInFlight())
            {
                written->store->Release();
                written->store = GetBufferManager().Acquire(written->size, kDataBufferUsageConstant, false);
            }
            written->store->Upload(0, written->size, written->data);
            written->dirty = 0;
        }
        if (buffer->binding >= 0)
            GLDispatch::s_Current->BindUniformBuffer(uint32_t(buffer->binding), written->store->name);
    }
}

void ConstantBufferSetGLES::MarkUsed()
{
    for (Entry& entry : m_Entries)
        if (entry.buffer->store != nullptr && entry.buffer->binding >= 0)
            entry.buffer->store->MarkUsed();
}

void ConstantBufferSetGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        BRUME_FREE(kMemGfxDevice, entry.buffer->data);
        if (entry.buffer->store != nullptr)
            entry.buffer->store->Release();
        BRUME_DELETE(entry.buffer, kMemGfxDevice);
    }
    m_Entries.clear();
}
