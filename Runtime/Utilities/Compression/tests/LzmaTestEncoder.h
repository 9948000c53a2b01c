#pragma once

// Test support: LZMA data as the codecs expect it (5 property bytes, then the
// raw stream), made with the SDK's own encoder. Needs the SDK folder on the
// test's include path.

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "LzmaEnc.h"

namespace lzmatest
{
inline void* Alloc(void*, size_t size)
{
    return malloc(size);
}
inline void Free(void*, void* address)
{
    free(address);
}

// Empty on failure.
inline std::vector<uint8_t> Encode(const uint8_t* data, size_t size, uint32_t dictionarySize = 1u << 16,
                                   bool endMark = false)
{
    ISzAlloc alloc = {Alloc, Free};
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = dictionarySize;
    props.numThreads = 1;
    std::vector<uint8_t> out(size + size / 2 + 1024);
    SizeT propsSize = LZMA_PROPS_SIZE;
    SizeT destLen = out.size() - LZMA_PROPS_SIZE;
    if (LzmaEncode(out.data() + LZMA_PROPS_SIZE, &destLen, data, size, &props, out.data(), &propsSize, endMark ? 1 : 0,
                   nullptr, &alloc, &alloc) != SZ_OK)
        return {};
    out.resize(LZMA_PROPS_SIZE + destLen);
    return out;
}
} // namespace lzmatest
