#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

#include <new>

#include "LzmaDec.h"
#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// The decoder's tables and dictionary are file memory; an allocation the
// manager cannot satisfy fails the decode instead of the process.
void* LzmaAlloc(void*, size_t size)
{
    return size == 0 ? nullptr : BRUME_MALLOC_NULL(kMemFile, size, 16);
}

void LzmaFree(void*, void* address)
{
    BRUME_FREE(kMemFile, address);
}

ISzAlloc g_LzmaAllocator = {LzmaAlloc, LzmaFree};

struct LzmaStreamState
{
    CLzmaDec decoder;
    bool tablesAllocated = false;
    bool headerRead = false;
};

uint32_t DictionarySize(const uint8_t* properties)
{
    return uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) | (uint32_t(properties[3]) << 16) |
           (uint32_t(properties[4]) << 24);
}

void ReleaseTables(LzmaStreamState* state)
{
    if (state->tablesAllocated)
    {
        LzmaDec_Free(&state->decoder, &g_LzmaAllocator);
        state->tablesAllocated = false;
    }
}
} // namespace

bool LzmaDecompressor::Decompress(const void* source, uint64_t* sourceSize, void* destination, uint64_t* destinationSize)
{
    if (*sourceSize < kLzmaPropertiesSize || *sourceSize > kMaxCodecBufferSize || *destinationSize > kMaxCodecBufferSize)
        return false;
    const Byte* properties = static_cast<const Byte*>(source);
    SizeT streamLength = SizeT(*sourceSize - kLzmaPropertiesSize);
    SizeT produced = SizeT(*destinationSize);
    ELzmaStatus status;
    // One call decodes into the destination itself, so the dictionary size
    // costs nothing here.
    const SRes result = LzmaDecode(static_cast<Byte*>(destination), &produced, properties + kLzmaPropertiesSize,
                                   &streamLength, properties, kLzmaPropertiesSize, LZMA_FINISH_ANY, &status,
                                   &g_LzmaAllocator);
    if (result != SZ_OK)
        return false;
    *sourceSize = uint64_t(streamLength) + kLzmaPropertiesSize;
    *destinationSize = uint64_t(produced);
    return true;
}

bool LzmaDecompressor::BeginStream(void** context)
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(*context);
    if (state == nullptr)
    {
        state = BRUME_NEW(LzmaStreamState, kMemFile)();
        if (state == nullptr)
            return false;
        LzmaDec_Construct(&state->decoder);
        *context = state;
    }
    else
    {
        ReleaseTables(state);
    }
    state->headerRead = false;
    return true;
}

void LzmaDecompressor::EndStream(void* context)
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(context);
    if (state == nullptr)
        return;
    ReleaseTables(state);
    BRUME_DELETE(state, kMemFile);
}

bool LzmaDecompressor::DecompressStream(void* context, const void* source, uint64_t* sourceSize, void* destination,
                                        uint64_t* destinationSize, bool finish)
{
    LzmaStreamState* state = static_cast<LzmaStreamState*>(context);
    if (state == nullptr)
        return false;
    const Byte* input = static_cast<const Byte*>(source);
    uint64_t consumed = 0;
    if (!state->headerRead)
    {
        if (*sourceSize < kLzmaPropertiesSize)
            return false;
        if (DictionarySize(input) > kMaxLzmaDictionarySize)
            return false;
        if (LzmaDec_Allocate(&state->decoder, input, kLzmaPropertiesSize, &g_LzmaAllocator) != SZ_OK)
            return false;
        state->tablesAllocated = true;
        LzmaDec_Init(&state->decoder);
        state->headerRead = true;
        consumed = kLzmaPropertiesSize;
    }

    Byte* output = static_cast<Byte*>(destination);
    uint64_t produced = 0;
    while (produced < *destinationSize)
    {
        SizeT inLength = SizeT(*sourceSize - consumed);
        SizeT outLength = SizeT(*destinationSize - produced);
        ELzmaStatus status;
        if (LzmaDec_DecodeToBuf(&state->decoder, output + produced, &outLength, input + consumed, &inLength,
                                finish ? LZMA_FINISH_END : LZMA_FINISH_ANY, &status) != SZ_OK)
            return false;
        consumed += inLength;
        produced += outLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK || status == LZMA_STATUS_NEEDS_MORE_INPUT)
            break;
        if (inLength == 0 && outLength == 0)
            break;
    }
    *sourceSize = consumed;
    *destinationSize = produced;
    return true;
}
