// The LZ4 block decoder behind the codec interface against calling
// LZ4_decompress_safe directly, on the same 128 KiB blocks: the wrapper
// should cost next to nothing.

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdint>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/Compression/Compression.h"

namespace
{
constexpr size_t kBlockSize = 128 * 1024;
constexpr size_t kBlockCount = 32;

struct Blocks
{
    std::vector<std::vector<char>> packed;
    std::vector<char> out = std::vector<char>(kBlockSize);

    Blocks()
    {
        uint32_t state = 12345;
        std::vector<char> raw(kBlockSize);
        for (size_t b = 0; b < kBlockCount; ++b)
        {
            // Runs of repeated words with noise: compresses about 3:1.
            for (size_t i = 0; i < kBlockSize; ++i)
            {
                state = state * 1103515245u + 12345u;
                raw[i] = (state >> 28) < 5 ? char(state >> 16) : char('a' + (i / 7) % 13);
            }
            std::vector<char> packedBlock(LZ4_compressBound(int(kBlockSize)));
            const int size = LZ4_compress_default(raw.data(), packedBlock.data(), int(kBlockSize), int(packedBlock.size()));
            packedBlock.resize(size_t(size));
            packed.push_back(std::move(packedBlock));
        }
    }
};

Blocks& GetBlocks()
{
    static Blocks blocks;
    return blocks;
}

void BM_Lz4DecompressSafe(benchmark::State& state)
{
    Blocks& blocks = GetBlocks();
    size_t i = 0;
    for (auto _ : state)
    {
        const std::vector<char>& packed = blocks.packed[i++ % kBlockCount];
        const int produced = LZ4_decompress_safe(packed.data(), blocks.out.data(), int(packed.size()), int(kBlockSize));
        benchmark::DoNotOptimize(produced);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlockSize));
}
BENCHMARK(BM_Lz4DecompressSafe);

void BM_Lz4DecompressorInterface(benchmark::State& state)
{
    Blocks& blocks = GetBlocks();
    IDecompressor* decoder = CreateDecompressor(kCompressionLZ4, kMemFile);
    size_t i = 0;
    for (auto _ : state)
    {
        const std::vector<char>& packed = blocks.packed[i++ % kBlockCount];
        uint64_t sourceSize = packed.size();
        uint64_t outSize = kBlockSize;
        const bool ok = decoder->Decompress(packed.data(), &sourceSize, blocks.out.data(), &outSize);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBlockSize));
    BRUME_DELETE(decoder, kMemFile);
}
BENCHMARK(BM_Lz4DecompressorInterface);
} // namespace
