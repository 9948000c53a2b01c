#include <lzma.h>

#include "Runtime/File/Archive/tests/ArchiveTestUtilities.h"
#include "Runtime/Utilities/Compression/tests/LzmaTestEncoder.h"

namespace archivetest
{
Bytes LzmaEncode(const uint8_t* data, size_t size, bool endMark)
{
    return lzmatest::Encode(data, size, 1u << 16, endMark);
}

Bytes LzmaAloneEncode(const uint8_t* data, size_t size)
{
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 6))
        return {};
    if (lzma_alone_encoder(&stream, &options) != LZMA_OK)
        return {};
    Bytes out(size + size / 2 + 4096);
    stream.next_in = data;
    stream.avail_in = size;
    stream.next_out = out.data();
    stream.avail_out = out.size();
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    out.resize(stream.total_out);
    lzma_end(&stream);
    return result == LZMA_STREAM_END ? out : Bytes();
}
} // namespace archivetest
