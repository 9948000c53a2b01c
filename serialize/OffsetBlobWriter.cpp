#include "serialize/OffsetBlobWriter.h"

namespace
{
int64_t AlignUp(int64_t value, size_t alignment)
{
    int64_t mask = static_cast<int64_t>(alignment) - 1;
    return (value + mask) & ~mask;
}

bool HasWideOffsetsOn(int32_t targetPlatform)
{
    return targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 ||
           targetPlatform == OffsetBlobWriter::kRunningPlatform;
}
} // namespace

OffsetBlobWriter::OffsetBlobWriter(dynamic_array<uint8_t>& output, uint32_t options, int32_t targetPlatform)
    : TransferBase(options)
    , m_Output(output)
    , m_TargetPlatform(targetPlatform)
    , m_AllocateNext(true)
    , m_ReduceCopy(false)
    , m_WideOffsets(HasWideOffsetsOn(targetPlatform))
    , m_Contexts(kMemTempAlloc)
{
    m_Contexts.reserve(16);
}

void OffsetBlobWriter::Push(size_t size, const void* source, size_t alignment)
{
    BRUME_ASSERT(alignment != 0 && (alignment & (alignment - 1)) == 0);
    int64_t position = AlignUp(static_cast<int64_t>(m_Output.size()), alignment);
    m_Contexts.push_back(BlobContext{position, 0, source, static_cast<int64_t>(size)});
    m_Output.resize(static_cast<size_t>(position) + size, 0);
    m_AllocateNext = false;
}

void OffsetBlobWriter::Pop()
{
    BRUME_ASSERT(!m_Contexts.empty());
    m_Contexts.pop_back();
}

void OffsetBlobWriter::AlignCursor(size_t alignment)
{
    BlobContext& context = m_Contexts.back();
    context.cursor = AlignUp(context.offset + context.cursor, alignment) - context.offset;
}

void OffsetBlobWriter::WriteAtCursor(const void* data, size_t size)
{
    BlobContext& context = m_Contexts.back();
    // A structure writing past what it reserved would overwrite its neighbours.
    BRUME_ASSERT_MSG(context.cursor + static_cast<int64_t>(size) <= context.size,
                     "blob structure of %lld bytes written at %lld", static_cast<long long>(context.size),
                     static_cast<long long>(context.cursor));
    if (context.cursor + static_cast<int64_t>(size) > context.size)
        return;
    std::memcpy(m_Output.data() + context.offset + context.cursor, data, size);
    context.cursor += static_cast<int64_t>(size);
}

void OffsetBlobWriter::WriteOffsetPtr(bool isNonNull, OffsetPtrInfo* info, size_t alignment)
{
    m_AllocateNext = isNonNull;
    const BlobContext& context = m_Contexts.back();
    int64_t blockSize = static_cast<int64_t>(m_Output.size());
    int64_t target = AlignUp(blockSize, alignment);
    int64_t field = context.offset + context.cursor;
    int64_t value = isNonNull ? target - field : 0;
    if (m_WideOffsets)
        WriteAtCursor(&value, sizeof(int64_t));
    else
    {
        int32_t narrow = static_cast<int32_t>(value);
        WriteAtCursor(&narrow, sizeof(int32_t));
    }
    if (info != nullptr)
        *info = isNonNull ? OffsetPtrInfo{field, target, blockSize} : OffsetPtrInfo{0xFFFFF, 0xFFFFF, 0xFFFFF};
}

void OffsetBlobWriter::FinishOffsetPtr(const OffsetPtrInfo& /*info*/, size_t /*stride*/)
{
    // Only a reduced copy would rewrite the pointer; this writer never makes one.
}
