// The image blitter against stb_image_resize (bilinear, the triangle filter),
// and the double cache's lock-free hits against std::unordered_map behind a
// std::shared_mutex. Each iteration times ours, then the peer, on the same
// data; the counters give both and their ratio (ours / peer: below 1 is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_STATIC
#include <stb/stb_image_resize.h>

#include "Runtime/GfxDevice/Blitter.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"

namespace
{
typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void SetCounters(benchmark::State& state, double ours, double peer, double megapixels, const char* peerName)
{
    state.counters["ours_MPps"] = benchmark::Counter(megapixels / ours, benchmark::Counter::kAvgThreads);
    state.counters[std::string(peerName) + "_MPps"] =
        benchmark::Counter(megapixels / peer, benchmark::Counter::kAvgThreads);
    state.counters["ratio_time"] = benchmark::Counter(ours / peer, benchmark::Counter::kAvgThreads);
}

// Times ours, then the peer, once per iteration; reports megapixels of source per second.
template<class Ours, class Peer>
void CompareBlits(benchmark::State& state, Ours ours, Peer peer)
{
    ours(); // warm-up: first touch of the outputs
    peer();
    double oursSeconds = 0, peerSeconds = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        ours();
        benchmark::ClobberMemory();
        oursSeconds += Seconds(start);
        start = Clock::now();
        peer();
        benchmark::ClobberMemory();
        peerSeconds += Seconds(start);
    }
    SetCounters(state, oursSeconds, peerSeconds, double(state.iterations()) * 2048 * 2048 / 1e6, "stb");
}

constexpr int kSource = 2048;
constexpr int kDestination = 1024;

struct Images
{
    std::vector<uint8_t> rgba, rgb565, expanded, out, peerOut;
    Images()
        : rgba(size_t(kSource) * kSource * 4), rgb565(size_t(kSource) * kSource * 2),
          expanded(size_t(kSource) * kSource * 4), out(size_t(kDestination) * kDestination * 4, 1),
          peerOut(size_t(kDestination) * kDestination * 4, 1)
    {
        uint32_t seed = 12345;
        for (uint8_t& b : rgba)
        {
            seed = seed * 1664525u + 1013904223u;
            b = uint8_t(seed >> 24);
        }
        for (size_t i = 0; i < rgb565.size(); ++i)
            rgb565[i] = rgba[i];
        expanded = rgba; // touched once: no fresh pages while timing
    }
};

Images& GetImages()
{
    static Images images;
    return images;
}

BitmapRef Ref(std::vector<uint8_t>& bytes, int size, int32_t format)
{
    BitmapRef r;
    r.Init(size, size, size * GetBytesPerPixel(format), format, bytes.data());
    return r;
}

int StbBilinear(const uint8_t* in, uint8_t* out)
{
    return stbir_resize_uint8_generic(in, kSource, kSource, kSource * 4, out, kDestination, kDestination,
                                      kDestination * 4, 4, 3, 0, STBIR_EDGE_CLAMP, STBIR_FILTER_TRIANGLE,
                                      STBIR_COLORSPACE_LINEAR, nullptr);
}

void BM_BlitBilinearRGBA32(benchmark::State& state)
{
    Images& im = GetImages();
    const BitmapRef src = Ref(im.rgba, kSource, kTexFormatRGBA32);
    const BitmapRef dst = Ref(im.out, kDestination, kTexFormatRGBA32);
    CompareBlits(
        state, [&] { BlitImage(src, dst, kBlitBilinear); }, [&] { StbBilinear(im.rgba.data(), im.peerOut.data()); });
}
BENCHMARK(BM_BlitBilinearRGBA32)->Unit(benchmark::kMillisecond);

// RGB565 scaled into ARGB32; the peer first expands the 565 pixels (as a user
// of stb must), then resizes.
void ExpandRGB565(const uint8_t* in, uint8_t* out, size_t pixels)
{
    for (size_t i = 0; i < pixels; ++i)
    {
        uint16_t v;
        std::memcpy(&v, in + 2 * i, 2);
        const uint32_t r = v >> 11, g = (v >> 5) & 63, b = v & 31;
        out[4 * i] = 255;
        out[4 * i + 1] = uint8_t((r << 3) | (r >> 2));
        out[4 * i + 2] = uint8_t((g << 2) | (g >> 4));
        out[4 * i + 3] = uint8_t((b << 3) | (b >> 2));
    }
}

void BM_BlitBilinearRGB565ToARGB32(benchmark::State& state)
{
    Images& im = GetImages();
    const BitmapRef src = Ref(im.rgb565, kSource, kTexFormatRGB565);
    const BitmapRef dst = Ref(im.out, kDestination, kTexFormatARGB32);
    CompareBlits(
        state, [&] { BlitImage(src, dst, kBlitBilinear); },
        [&] {
            ExpandRGB565(im.rgb565.data(), im.expanded.data(), size_t(kSource) * kSource);
            StbBilinear(im.expanded.data(), im.peerOut.data());
        });
}
BENCHMARK(BM_BlitBilinearRGB565ToARGB32)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- double cache

struct Key
{
    uint32_t words[14]; // the size of a vertex channel description
    bool operator==(const Key& o) const { return std::memcmp(words, o.words, sizeof(words)) == 0; }
};
struct KeyHash
{
    size_t operator()(const Key& k) const { return GfxGenericHash()(k); }
};

constexpr int kKeys = 64;
constexpr int kLookups = 4096;

struct CacheFixture
{
    GfxDoubleCache<Key, void*> cache;
    std::unordered_map<Key, void*, KeyHash> map;
    std::shared_mutex mutex;
    std::vector<Key> keys;
    CacheFixture()
    {
        for (int i = 0; i < kKeys; ++i)
        {
            Key k = {};
            k.words[0] = uint32_t(i) * 2654435761u;
            k.words[7] = uint32_t(i);
            keys.push_back(k);
            void* value = reinterpret_cast<void*>(uintptr_t(i + 1));
            cache.FindOrCreate(k, [value](const Key&) { return value; });
            map.emplace(k, value);
        }
    }
};

CacheFixture& GetCache()
{
    static CacheFixture fixture;
    return fixture;
}

void BM_DoubleCacheHits(benchmark::State& state)
{
    CacheFixture& f = GetCache();
    double ours = 0, peer = 0;
    uintptr_t sink = 0;
    for (auto _ : state)
    {
        Clock::time_point start = Clock::now();
        for (int i = 0; i < kLookups; ++i)
            sink += uintptr_t(f.cache.FindOrCreate(f.keys[size_t(i) % kKeys], [](const Key&) { return nullptr; }));
        ours += Seconds(start);
        start = Clock::now();
        for (int i = 0; i < kLookups; ++i)
        {
            std::shared_lock<std::shared_mutex> lock(f.mutex);
            sink += uintptr_t(f.map.find(f.keys[size_t(i) % kKeys])->second);
        }
        peer += Seconds(start);
    }
    benchmark::DoNotOptimize(sink);
    const double lookups = double(state.iterations()) * kLookups;
    state.counters["ours_ns"] = benchmark::Counter(ours * 1e9 / lookups, benchmark::Counter::kAvgThreads);
    state.counters["map_ns"] = benchmark::Counter(peer * 1e9 / lookups, benchmark::Counter::kAvgThreads);
    state.counters["ratio_time"] = benchmark::Counter(ours / peer, benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_DoubleCacheHits)->Threads(1)->Threads(4)->UseRealTime();
} // namespace
