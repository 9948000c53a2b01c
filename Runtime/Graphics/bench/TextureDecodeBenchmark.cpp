// Decoding a 1024 x 1024 image on the CPU: ASTC 4x4 and 8x8 through
// DecompressNativeTextureFormat against astcenc_decompress_image on the same
// blocks (the codec our decoder wraps); ETC2 RGBA, EAC RG and PVRTC 4 bpp,
// which Debian has no decoder for, against memcpy of the decoded bytes. Each
// side is warmed up before it is timed; the summary prints our time as a
// ratio of the peer's.
#include <benchmark/benchmark.h>

#include <astcenc.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/TextureDecompression.h"

namespace
{
constexpr int kSize = 1024;

// Smooth colour ramps with some noise, so blocks use varied modes.
std::vector<uint8_t> SourceImage()
{
    std::vector<uint8_t> rgba(size_t(kSize) * kSize * 4);
    uint32_t seed = 12345;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
        {
            seed = seed * 1664525u + 1013904223u;
            uint8_t* p = &rgba[(size_t(y) * kSize + x) * 4];
            p[0] = uint8_t(x / 4 + (seed >> 28));
            p[1] = uint8_t(y / 4);
            p[2] = uint8_t(128 + 100 * std::sin(x * 0.05f) * std::cos(y * 0.03f));
            p[3] = uint8_t(255 - (seed >> 30) * 16);
        }
    return rgba;
}

// Real ASTC blocks, made once per block size by the codec's encoder.
const std::vector<uint8_t>& AstcBlocks(int block)
{
    static std::vector<uint8_t> cache[13];
    std::vector<uint8_t>& blocks = cache[block];
    if (!blocks.empty())
        return blocks;
    astcenc_config config;
    astcenc_context* context = nullptr;
    astcenc_config_init(ASTCENC_PRF_LDR, unsigned(block), unsigned(block), 1, ASTCENC_PRE_FASTEST, 0, &config);
    astcenc_context_alloc(&config, 1, &context);
    std::vector<uint8_t> rgba = SourceImage();
    void* slices[1] = {rgba.data()};
    astcenc_image image{unsigned(kSize), unsigned(kSize), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    blocks.resize(size_t((kSize + block - 1) / block) * size_t((kSize + block - 1) / block) * 16);
    astcenc_compress_image(context, &image, &swizzle, blocks.data(), blocks.size(), 0);
    astcenc_context_free(context);
    return blocks;
}

// Bytes from a fixed generator: every ETC, EAC and PVRTC mode turns up.
std::vector<uint8_t> RandomBlocks(uint64_t bytes)
{
    std::vector<uint8_t> out(bytes);
    uint32_t seed = 99;
    for (uint8_t& b : out)
    {
        seed = seed * 1664525u + 1013904223u;
        b = uint8_t(seed >> 24);
    }
    return out;
}

int AstcFormat(int block)
{
    return block == 4 ? 54 : 57; // ASTC RGBA 4x4, 8x8
}

void BM_DecodeAstc(benchmark::State& state)
{
    const int block = int(state.range(0));
    const std::vector<uint8_t>& blocks = AstcBlocks(block);
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    DecompressNativeTextureFormat(AstcFormat(block), 4, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize,
                                  out.data());
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(AstcFormat(block), 4, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize,
                                      out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_Astcenc(benchmark::State& state)
{
    const int block = int(state.range(0));
    const std::vector<uint8_t>& blocks = AstcBlocks(block);
    astcenc_config config;
    astcenc_context* context = nullptr;
    astcenc_config_init(ASTCENC_PRF_LDR, unsigned(block), unsigned(block), 1, ASTCENC_PRE_FASTEST,
                        ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context_alloc(&config, 1, &context);
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    void* slices[1] = {out.data()};
    astcenc_image image{unsigned(kSize), unsigned(kSize), 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
    astcenc_decompress_reset(context);
    for (auto _ : state)
    {
        astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
        astcenc_decompress_reset(context);
        benchmark::DoNotOptimize(out.data());
    }
    astcenc_context_free(context);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

// ETC2 RGBA (47), EAC RG (43) and PVRTC RGBA 4 bpp (33), decoded to RGBA32.
const int kOtherFormats[3] = {47, 43, 33};

void BM_DecodeOther(benchmark::State& state)
{
    const int format = kOtherFormats[state.range(0)];
    const std::vector<uint8_t> blocks = RandomBlocks(CalculateImageSize(kSize, kSize, format));
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    DecompressNativeTextureFormat(format, 4, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize, out.data());
    for (auto _ : state)
    {
        DecompressNativeTextureFormat(format, 4, kSize, kSize, blocks.data(), blocks.size(), kSize, kSize,
                                      out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

void BM_MemcpyDecoded(benchmark::State& state)
{
    const std::vector<uint8_t> source = RandomBlocks(uint64_t(kSize) * kSize * 4);
    std::vector<uint8_t> out(source.size());
    std::memcpy(out.data(), source.data(), source.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}

BENCHMARK(BM_DecodeAstc)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Astcenc)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeOther)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDecoded)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("texture decoding / peer", {
        {"BM_DecodeAstc", "BM_Astcenc"},
        {"BM_DecodeOther", "BM_MemcpyDecoded"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
