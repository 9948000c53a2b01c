#pragma once
// Builds one contiguous block in which pointers are stored as offsets from
// their own position, so the block can be copied anywhere and used in place.
// The data's own transfer routines walk their structures; each structure
// reached through an offset pointer (and the root) is placed at the end of
// the block with its alignment.
//
// A structure's routine: when AllocateNext() is set it pushes itself
// (Push(sizeof, address, alignof)) and pops when done; Transfer() of a
// structure does both. An offset pointer: WriteOffsetPtr, then (when not
// null) the pointee's transfer, which is pushed, then FinishOffsetPtr. A
// reader resolves a non-zero stored offset v at address a to a + v; 0 is null.
#include <cstdint>
#include <cstring>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"

struct BlobContext
{
    int64_t offset; // start of the structure in the block
    int64_t cursor; // write position relative to offset
    const void* source;
    int64_t size; // bytes reserved for the structure
};

struct OffsetPtrInfo
{
    int64_t field;     // where the pointer is stored
    int64_t target;    // where the pointee starts
    int64_t blockSize; // block size before the pointee
};

class OffsetBlobWriter : public TransferBase
{
public:
    static constexpr int32_t kRunningPlatform = -2;

    // `output` is borrowed and expected empty; it receives the block.
    OffsetBlobWriter(dynamic_array<uint8_t>& output, uint32_t options = 0, int32_t targetPlatform = kRunningPlatform);

    static constexpr bool IsWriting() { return true; }

    // Reserves a zero-filled structure at the end of the block, aligned to
    // `alignment` (a power of two), as the innermost context.
    void Push(size_t size, const void* source, size_t alignment);
    void Pop();
    // Stores the offset from the pointer's field to where the pointee will be
    // placed (the block's end, aligned as the pointee will be pushed).
    void WriteOffsetPtr(bool isNonNull, OffsetPtrInfo* info, size_t alignment);
    void FinishOffsetPtr(const OffsetPtrInfo& info, size_t stride);

    bool AllocateNext() const { return m_AllocateNext; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    // A reduced copy rewrites pointers when they are finished; never made here.
    bool IsReduceCopy() const { return m_ReduceCopy; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    // Offset pointers take one word, never two.
    bool IsDoubleWidthOffsetPtr() const { return false; }
    // Per-field hook of the data's routines; nothing to do here.
    OffsetBlobWriter& FieldHook(const char* /*name*/) { return *this; }
    const BlobContext& Innermost() const { return m_Contexts.back(); }
    size_t Depth() const { return m_Contexts.size(); }

    // A structure (or the value an offset pointer leads to): pushed when a
    // new one is due, else aligned in place.
    template<class T>
    void Transfer(T& data, const char* /*name*/, uint32_t /*metaFlags*/ = 0)
    {
        bool pushed = m_AllocateNext;
        if (pushed)
            Push(sizeof(T), &data, alignof(T));
        else
            AlignCursor(alignof(T));
        SerializeTraits<T>::Transfer(data, *this);
        if (pushed)
            Pop();
    }
    // A value of width W at the cursor, the block position aligned up to W.
    template<class T>
    void TransferBasicData(T& data)
    {
        AlignCursor(sizeof(T));
        WriteAtCursor(&data, sizeof(T));
    }
    void Align() {}

private:
    void AlignCursor(size_t alignment);
    void WriteAtCursor(const void* data, size_t size);

    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetPlatform;
    bool m_AllocateNext;
    bool m_ReduceCopy;
    bool m_WideOffsets;
    dynamic_array<BlobContext> m_Contexts;
};
