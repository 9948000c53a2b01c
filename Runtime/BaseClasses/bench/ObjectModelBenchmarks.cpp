// Object-model speed against the obvious alternatives, on the same data:
// instance-id resolution (engine id map vs std::unordered_map and
// absl::flat_hash_map), the component query by type (one range test per
// component vs a dynamic_cast walk), and finding all objects of a class
// (per-type sets vs a dynamic_cast walk over every object).
#include <benchmark/benchmark.h>

#include <absl/container/flat_hash_map.h>

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
// A few component classes so that queries have something to skip.
#define BENCH_COMPONENT(Name, Base)                                   \
    class Name : public Base                                           \
    {                                                                  \
    public:                                                            \
        Name(MemLabelId l, ObjectCreationMode m) : Base(l, m) {}      \
        BRUME_DECLARE_OBJECT_CLASS                                     \
    };
BENCH_COMPONENT(BenchA, Brume::Component)
BENCH_COMPONENT(BenchB, Brume::Component)
BENCH_COMPONENT(BenchC, Brume::Component)
BENCH_COMPONENT(BenchD, BenchC)
BENCH_COMPONENT(BenchE, Brume::Component)
#undef BENCH_COMPONENT
}
BRUME_IMPLEMENT_OBJECT_CLASS(BenchA, &Brume::Component::s_TypeRecord, "BenchA", "", 91001, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(BenchB, &Brume::Component::s_TypeRecord, "BenchB", "", 91002, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(BenchC, &Brume::Component::s_TypeRecord, "BenchC", "", 91003, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(BenchD, &BenchC::s_TypeRecord, "BenchD", "", 91004, false, nullptr, nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(BenchE, &Brume::Component::s_TypeRecord, "BenchE", "", 91005, false, nullptr, nullptr, nullptr)

namespace
{
void EnsureEngine()
{
    static bool started = [] {
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
        return true;
    }();
    (void)started;
}

template<typename T>
T* Make()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// --- instance-id resolution ----------------------------------------------

// Run-time ids as the registry hands them out, and a shuffled lookup order.
struct IdData
{
    std::vector<int32_t> ids;
    std::vector<int32_t> order;
    explicit IdData(size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            ids.push_back(-12 - 2 * static_cast<int32_t>(i));
        order = ids;
        std::shuffle(order.begin(), order.end(), std::mt19937(42));
    }
};

Object* FakeObject(int32_t id)
{
    return reinterpret_cast<Object*>(static_cast<uintptr_t>(static_cast<uint32_t>(id)) << 4);
}

void Insert(IntKeyHashMap<Object*>& map, int32_t id, Object* obj)
{
    map.insert(id, obj);
}
template<typename Map>
void Insert(Map& map, int32_t id, Object* obj)
{
    map.emplace(id, obj);
}

// Lookups of present ids in shuffled order. `prepare` sizes the map.
template<typename Map, typename Prepare>
void ResolveLoop(benchmark::State& state, Map& map, Prepare prepare)
{
    IdData data(static_cast<size_t>(state.range(0)));
    prepare(map, data.ids.size());
    for (int32_t id : data.ids)
        Insert(map, id, FakeObject(id));
    size_t i = 0;
    for (auto _ : state)
    {
        auto it = map.find(data.order[i]);
        benchmark::DoNotOptimize(it->second);
        if (++i == data.order.size())
            i = 0;
    }
}

// state.range(1): 1 creates the map at the registry's 262,144 buckets, 0
// lets it grow to its natural size (shows what the fixed size costs small
// worlds in cache misses).
void BM_ResolveIdMap(benchmark::State& state)
{
    IntKeyHashMap<Object*> map(kMemBaseObject);
    bool registrySized = state.range(1) != 0;
    ResolveLoop(state, map, [registrySized](IntKeyHashMap<Object*>& m, size_t) {
        if (registrySized)
            m.reserve(ObjectRegistry::kInitialIdMapBuckets * 2 / 3);
    });
}

void BM_ResolveStdUnorderedMap(benchmark::State& state)
{
    std::unordered_map<int32_t, Object*> map;
    ResolveLoop(state, map, [](std::unordered_map<int32_t, Object*>& m, size_t n) { m.reserve(n); });
}

void BM_ResolveAbslFlatHashMap(benchmark::State& state)
{
    absl::flat_hash_map<int32_t, Object*> map;
    ResolveLoop(state, map, [](absl::flat_hash_map<int32_t, Object*>& m, size_t n) { m.reserve(n); });
}

BENCHMARK(BM_ResolveIdMap)->ArgsProduct({{10000, 100000, 1000000}, {1, 0}});
BENCHMARK(BM_ResolveStdUnorderedMap)->Arg(10000)->Arg(100000)->Arg(1000000);
BENCHMARK(BM_ResolveAbslFlatHashMap)->Arg(10000)->Arg(100000)->Arg(1000000);

// --- component query by type ------------------------------------------------

// A game object with a Transform and eight components; the query asks for
// the BenchC family, whose first member (a BenchD) sits near the end.
struct QueryFixture
{
    GameObject* go;
    QueryFixture()
    {
        EnsureEngine();
        go = Make<GameObject>();
        go->AddComponentInternal(Make<Transform>());
        go->AddComponentInternal(Make<BenchA>());
        go->AddComponentInternal(Make<BenchB>());
        go->AddComponentInternal(Make<BenchE>());
        go->AddComponentInternal(Make<BenchA>());
        go->AddComponentInternal(Make<BenchB>());
        go->AddComponentInternal(Make<BenchE>());
        go->AddComponentInternal(Make<BenchD>());
        go->AddComponentInternal(Make<BenchC>());
    }
};

QueryFixture& Query()
{
    static QueryFixture fixture;
    return fixture;
}

void BM_QueryComponentByTypeRange(benchmark::State& state)
{
    GameObject* go = Query().go;
    for (auto _ : state)
        benchmark::DoNotOptimize(go->QueryComponentByType(&BenchC::s_TypeRecord));
}

void BM_QueryComponentDynamicCast(benchmark::State& state)
{
    GameObject* go = Query().go;
    for (auto _ : state)
    {
        BenchC* found = nullptr;
        for (size_t i = 0, n = go->GetComponentCount(); i < n && found == nullptr; ++i)
            found = dynamic_cast<BenchC*>(go->GetComponentAtIndex(i));
        benchmark::DoNotOptimize(found);
    }
}

BENCHMARK(BM_QueryComponentByTypeRange);
BENCHMARK(BM_QueryComponentDynamicCast);

// --- all objects of a class ---------------------------------------------------

// 100,000 components spread over five classes; the query asks for the
// BenchC family (two of the five).
struct PopulationFixture
{
    std::vector<Object*> all;
    PopulationFixture()
    {
        EnsureEngine();
        all.reserve(100000);
        for (int i = 0; i < 20000; ++i)
        {
            all.push_back(Make<BenchA>());
            all.push_back(Make<BenchB>());
            all.push_back(Make<BenchC>());
            all.push_back(Make<BenchD>());
            all.push_back(Make<BenchE>());
        }
    }
};

PopulationFixture& Population()
{
    static PopulationFixture fixture;
    return fixture;
}

void BM_FindAllObjectsOfType(benchmark::State& state)
{
    Population();
    dynamic_array<Object*> out(kMemTempAlloc);
    out.reserve(50000);
    for (auto _ : state)
    {
        out.clear();
        Object::FindAllObjectsOfType(&BenchC::s_TypeRecord, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(out.size());
}

void BM_FindAllObjectsDynamicCastWalk(benchmark::State& state)
{
    const std::vector<Object*>& all = Population().all;
    dynamic_array<Object*> out(kMemTempAlloc);
    out.reserve(50000);
    for (auto _ : state)
    {
        out.clear();
        for (Object* obj : all)
            if (dynamic_cast<BenchC*>(obj) != nullptr)
                out.push_back(obj);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["found"] = static_cast<double>(out.size());
}

BENCHMARK(BM_FindAllObjectsOfType)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindAllObjectsDynamicCastWalk)->Unit(benchmark::kMicrosecond);
}
