#include "Runtime/Utilities/Compression/Compression.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Compression/Lz4Compressor.h"
#include "Runtime/Utilities/Compression/Lz4Decompressor.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"

ICompressor* CreateCompressor(uint32_t type, MemLabelId label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLZ4:
            return BRUME_NEW(Lz4Compressor, label)();
        default:
            LOG_ERROR("Compressing this format (%d) is not supported on this platform.", int(type));
            return nullptr;
    }
}

IDecompressor* CreateDecompressor(uint32_t type, MemLabelId label)
{
    switch (type)
    {
        case kCompressionNone:
            return nullptr;
        case kCompressionLZMA:
            return BRUME_NEW(LzmaDecompressor, label)();
        case kCompressionLZ4:
        case kCompressionLZ4Alternate:
            return BRUME_NEW(Lz4Decompressor, label)();
        default:
            LOG_ERROR("Decompressing this format (%d) is not supported on this platform.", int(type));
            return nullptr;
    }
}
