// Reading the objects of a serialized file of 10 thousand small objects and
// 100 objects with large arrays, through the streamed reader (the stored
// layout equals the running one) and through the type-tree-checked reader
// (it differs), against a memcpy of the same object bytes; and the whole
// load through the persistent manager (make, read, activate).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/PersistentManager.h"
#include "serialize/bench/BenchEngine.h"
#include "serialize/tests/SerializedFileTestUtility.h"

namespace
{
constexpr int kSmallObjects = 10000;
constexpr int kLargeObjects = 100;
constexpr int kLargeArray = 25000; // 100 KB per large object

// The same objects stored with the running layout, or with a stored layout
// that differs (its root's version), which sends every read through the
// type tree.
std::string WriteBenchFile(bool sameLayout)
{
    AssetFields<FileRef> small = MakeAssetData("small", 7);
    TypeTree tree;
    MakeTypeTree(small, "StoredAsset", tree);
    if (!sameLayout)
        tree.GetNode(0).version = 2;
    SerializedFileWriter writer;
    const int32_t type = writer.AddType(kStoredAssetClassId, &tree);
    int64_t pathID = 1;
    for (int i = 0; i < kSmallObjects; ++i)
    {
        small.m_Value = i;
        dynamic_array<uint8_t> bytes = WriteStream(small);
        writer.AddObject(pathID++, type, bytes.data(), bytes.size());
    }
    AssetFields<FileRef> large = MakeAssetData("large", 9);
    large.m_Numbers.resize(kLargeArray, 3);
    for (int i = 0; i < kLargeObjects; ++i)
    {
        dynamic_array<uint8_t> bytes = WriteStream(large);
        writer.AddObject(pathID++, type, bytes.data(), bytes.size());
    }
    const std::string path = sameLayout ? "mem:/bench/streamed.assets" : "mem:/bench/typetree.assets";
    writer.WriteToFile(path.c_str());
    return path;
}

struct BenchFile
{
    std::string path;
    SerializedFile* file = nullptr;
    std::vector<Object*> objects; // one per stored object, read into again and again
    uint64_t objectBytes = 0;

    explicit BenchFile(bool sameLayout)
    {
        EnsureEngine();
        path = WriteBenchFile(sameLayout);
        file = BRUME_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
        file->InitializeRead(path.c_str(), ResourceImageGroup(), SerializedFile::kCacheBlockSize, false, 0, 0, -1);
        for (const ObjectInfo& info : file->GetObjects())
        {
            objects.push_back(Object::Produce(TypeOf<StoredAsset>(), TypeOf<StoredAsset>(), 0, kMemBaseObject, kCreateObjectDefault));
            objectBytes += info.byteSize;
        }
    }
    static BenchFile& Get(bool sameLayout)
    {
        static BenchFile streamed(true), typeTree(false);
        return sameLayout ? streamed : typeTree;
    }
};

void ReadObjects(benchmark::State& state, bool sameLayout)
{
    BenchFile& bench = BenchFile::Get(sameLayout);
    const dynamic_array<ObjectInfo>& infos = bench.file->GetObjects();
    bool byTypeTree = false;
    for (auto _ : state)
    {
        for (size_t i = 0; i < infos.size(); ++i)
            bench.file->ReadObject(infos[i].pathID, 1, false, nullptr, &byTypeTree, *bench.objects[i]);
        benchmark::ClobberMemory();
    }
    if (byTypeTree == sameLayout)
        state.SkipWithError("read through the wrong path");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(infos.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.objectBytes));
}

void BM_ReadObjectsStreamed(benchmark::State& state)
{
    ReadObjects(state, true);
}
BENCHMARK(BM_ReadObjectsStreamed)->Unit(benchmark::kMillisecond);

void BM_ReadObjectsByTypeTree(benchmark::State& state)
{
    ReadObjects(state, false);
}
BENCHMARK(BM_ReadObjectsByTypeTree)->Unit(benchmark::kMillisecond);

// The bound: the same bytes copied, from a buffer as large as the file's
// object data into one already touched.
void BM_MemcpyObjectBytes(benchmark::State& state)
{
    BenchFile& bench = BenchFile::Get(true);
    std::vector<uint8_t> source(bench.objectBytes, 1), destination(bench.objectBytes, 0);
    for (auto _ : state)
    {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bench.objects.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.objectBytes));
}
BENCHMARK(BM_MemcpyObjectBytes)->Unit(benchmark::kMillisecond);

// Opening the file, making, reading and activating every object through the
// persistent manager; destroying them is not timed.
void BM_LoadFileAndActivate(benchmark::State& state)
{
    BenchFile& bench = BenchFile::Get(true);
    PersistentManager& manager = *GetPersistentManager();
    const core::string path(bench.path.c_str());
    dynamic_array<int32_t> loaded(kMemTempAlloc);
    for (auto _ : state)
    {
        manager.LoadFileAndActivate(path);
        state.PauseTiming();
        loaded.clear();
        manager.LoadedObjectsOfFile(path, loaded);
        for (int32_t id : loaded)
            Object::DestroyAndFree(ObjectRegistry::Get()->Find(id));
        manager.ForgetFileObjects(path);
        manager.CloseFileByPath(path, true);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(bench.objects.size()));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bench.objectBytes));
}
BENCHMARK(BM_LoadFileAndActivate)->Unit(benchmark::kMillisecond);
}
