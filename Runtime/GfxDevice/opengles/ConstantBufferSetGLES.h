#pragma once

// The device's constant (uniform) buffers, keyed by (size << 32) | name, each
// with a CPU copy compared byte for byte so unchanged values cause neither
// uploads nor GL calls.

#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

class DataBufferGLES;

struct ConstantBufferGLES
{
    ConstantBufferGLES* eyes[2]; // per-eye buffers, null when not split
    uint8_t* data;               // CPU copy, `size` bytes
    uint32_t size;
    DataBufferGLES* store;
    int16_t binding; // -1: not bound
    uint8_t dirty;
};

class ConstantBufferSetGLES
{
public:
    ConstantBufferSetGLES();
    ~ConstantBufferSetGLES();
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    static uint64_t MakeKey(uint32_t size, uint32_t name) { return (uint64_t(size) << 32) | name; }

    // At most the buffer's size is copied from `data`.
    int FindOrCreate(uint64_t key, const void* data, uint32_t length);
    int Find(uint64_t key) const;
    void SetBinding(int index, int slot);
    void MoveBinding(int from, int to);
    void ResetBindings();
    // Writes that reach past the buffer's end are refused.
    void Write(int index, uint32_t offset, const void* data, uint32_t length);
    void LinkEyes(uint32_t leftName, uint32_t rightName, uint32_t targetName, uint32_t size);
    // eye 0 or 1 for one eye of stereo rendering, 2 for plain rendering.
    void Upload(int eye, bool onlySplit);
    void MarkUsed();
    void Clear();

    size_t Count() const { return m_Entries.size(); }
    ConstantBufferGLES* Get(int index) const { return m_Entries[size_t(index)].buffer; }

private:
    struct Entry
    {
        uint64_t key;
        ConstantBufferGLES* buffer;
    };
    dynamic_array<Entry> m_Entries;
};
