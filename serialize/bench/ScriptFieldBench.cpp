// Streamed reading of script objects through their class's command list
// against a native class with the same 20 fields read by its own transfer,
// from the same bytes: 10,000 objects of numbers, a string, an int array, a
// nested struct and a reference. And reading a script object's array of
// 1,000 nested structs by its stored type tree, against the streamed read of
// the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/MemoryCacheWriter.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/ScriptFieldCommands.h"
#include "serialize/ScriptFieldHandlerTables.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/StreamWriteTransfer.h"
#include "serialize/TransferMetaFlags.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeTransfer.h"
#include "serialize/bench/BenchEngine.h"

namespace benchscripts
{
class EngineObject : public sys::Object
{
    BRUME_SCRIPT_CLASS(EngineObject, sys::Object)
public:
    void* m_CachedPtr = nullptr;
};
struct Point
{
    int32_t a = 0;
    float b = 0;
};
class Record : public sys::Object
{
    BRUME_SCRIPT_CLASS(Record, sys::Object)
public:
    int32_t i0 = 0, i1 = 0, i2 = 0, i3 = 0, i4 = 0, i5 = 0, i6 = 0, i7 = 0;
    float f0 = 0, f1 = 0, f2 = 0, f3 = 0;
    bool flag = false;
    int16_t small = 0;
    int64_t big = 0;
    double real = 0;
    sys::Ref<sys::String> name;
    sys::Ref<sys::Array> values; // int[]
    Point point;
    sys::Ref<EngineObject> target;
};
class Track : public sys::Object
{
    BRUME_SCRIPT_CLASS(Track, sys::Object)
public:
    sys::Ref<sys::Array> points; // Point[]
};
} // namespace benchscripts
BRUME_SCRIPT_VALUE_TYPE(benchscripts::Point)

using namespace benchscripts;
BRUME_SCRIPT_CLASS_IMPL(EngineObject, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<EngineObject>& c) {
    c.Name("Object").Field("m_CachedPtr", &EngineObject::m_CachedPtr, sys::kFieldPrivate);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(benchscripts::Point, "Game.dll", "", [](sys::ClassBuilder<benchscripts::Point>& c) {
    c.Flags(sys::kClassSerializable).Field("a", &Point::a).Field("b", &Point::b);
})
BRUME_SCRIPT_CLASS_IMPL(Record, "Game.dll", "", [](sys::ClassBuilder<Record>& c) {
    c.Field("i0", &Record::i0).Field("i1", &Record::i1).Field("i2", &Record::i2).Field("i3", &Record::i3);
    c.Field("i4", &Record::i4).Field("i5", &Record::i5).Field("i6", &Record::i6).Field("i7", &Record::i7);
    c.Field("f0", &Record::f0).Field("f1", &Record::f1).Field("f2", &Record::f2).Field("f3", &Record::f3);
    c.Field("flag", &Record::flag).Field("small", &Record::small).Field("big", &Record::big);
    c.Field("real", &Record::real).Field("name", &Record::name);
    c.Field("values", &Record::values, &sys::Array::ClassOf(sys::ValueClass<int32_t>::Get())->byValue);
    c.Field("point", &Record::point).Field("target", &Record::target);
})
BRUME_SCRIPT_CLASS_IMPL(Track, "Game.dll", "", [](sys::ClassBuilder<Track>& c) {
    c.Field("points", &Track::points, &sys::Array::ClassOf(sys::ValueClass<Point>::Get())->byValue);
})

namespace
{
constexpr int kObjects = 10000;

// The native twin: the same fields in the same order and stream form.
struct NativePoint
{
    static const char* GetTypeString() { return "Point"; }
    int32_t a = 0;
    float b = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
    }
};
struct NativeRecord
{
    int32_t i[8] = {};
    float f[4] = {};
    bool flag = false;
    int16_t small = 0;
    int64_t big = 0;
    double real = 0;
    core::string name;
    dynamic_array<int32_t> values;
    NativePoint point;
    PPtr<Object> target;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kInts[8] = {"i0", "i1", "i2", "i3", "i4", "i5", "i6", "i7"};
        static const char* const kFloats[4] = {"f0", "f1", "f2", "f3"};
        for (int k = 0; k < 8; ++k)
            transfer.Transfer(i[k], kInts[k]);
        for (int k = 0; k < 4; ++k)
            transfer.Transfer(f[k], kFloats[k]);
        transfer.Transfer(flag, "flag", TransferMetaFlags::AlignAfter);
        transfer.Transfer(small, "small", TransferMetaFlags::AlignAfter);
        transfer.Transfer(big, "big");
        transfer.Transfer(real, "real");
        transfer.Transfer(name, "name");
        transfer.Transfer(values, "values");
        transfer.Transfer(point, "point");
        transfer.Transfer(target, "target");
    }
};
} // namespace

namespace
{
MonoScriptCache* g_Cache = nullptr;

// One object's bytes, written through the script object's command list.
dynamic_array<uint8_t>& ObjectBytes()
{
    static dynamic_array<uint8_t> bytes = [] {
        EnsureEngine();
        MonoManager* manager = static_cast<MonoManager*>(
            Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), 0, kMemBaseObject, kCreateObjectDefault));
        dynamic_array<core::string> names;
        names.push_back(core::string("BrumeEngine.CoreModule.dll"));
        names.push_back(core::string("Game.dll"));
        dynamic_array<int32_t> types;
        types.push_back(2);
        types.push_back(0);
        manager->SetAssemblies(names, types);
        manager->AfterLoad(kAfterLoadDefault);
        g_Cache = MonoScriptCache::Build(Record::StaticClass(), nullptr, 0);
        g_Cache->Retain();

        sys::Ref<Record> record(static_cast<Record*>(NewScriptObjectConstructed(Record::StaticClass())));
        record->i3 = 3;
        record->f2 = 2.5f;
        record->flag = true;
        record->small = -4;
        record->big = 1LL << 40;
        record->real = 0.125;
        record->name = sys::String::NewUTF8("a record name");
        record->values = sys::Array::New(sys::ValueClass<int32_t>::Get(), 8);
        record->point = {5, 6.5f};
        dynamic_array<uint8_t> out;
        MemoryCacheWriter cache(out);
        StreamWriteTransfer transfer(0);
        transfer.GetWriter().InitWrite(cache);
        TransferScriptObject(transfer, record.Get(), Record::StaticClass(), g_Cache);
        transfer.GetWriter().EndWrite();
        return out;
    }();
    return bytes;
}

// The 10,000 objects' bytes one after another.
const dynamic_array<uint8_t>& AllBytes()
{
    static dynamic_array<uint8_t> all = [] {
        const dynamic_array<uint8_t>& one = ObjectBytes();
        dynamic_array<uint8_t> bytes;
        for (int k = 0; k < kObjects; ++k)
            bytes.insert(bytes.end(), one.begin(), one.end());
        return bytes;
    }();
    return all;
}

void BM_ReadScriptObjects(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = AllBytes();
    std::vector<sys::Ref<Record>> records;
    for (int k = 0; k < kObjects; ++k)
        records.emplace_back(static_cast<Record*>(NewScriptObjectConstructed(Record::StaticClass())));
    for (auto _ : state)
    {
        MemoryCacheReader cache(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(cache, 0, bytes.size());
        for (sys::Ref<Record>& record : records)
            TransferScriptObject(transfer, record.Get(), Record::StaticClass(), g_Cache);
        transfer.GetReader().EndRead();
        benchmark::DoNotOptimize(records.back()->point.b);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReadScriptObjects);

void BM_ReadNativeObjects(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = AllBytes();
    std::vector<NativeRecord> records(kObjects);
    for (auto _ : state)
    {
        MemoryCacheReader cache(bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(cache, 0, bytes.size());
        for (NativeRecord& record : records)
            record.Transfer(transfer);
        transfer.GetReader().EndRead();
        benchmark::DoNotOptimize(records.back().point.b);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_ReadNativeObjects);

// --- an array of nested structs by the stored type tree

constexpr int kTrackPoints = 1000;

struct TrackData
{
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
};

const TrackData& StoredTrack()
{
    static TrackData data = [] {
        ObjectBytes(); // the engine and the script manager
        sys::Ref<Track> track(static_cast<Track*>(NewScriptObjectConstructed(Track::StaticClass())));
        track->points = sys::Array::New(sys::ValueClass<Point>::Get(), kTrackPoints);
        for (int k = 0; k < kTrackPoints; ++k)
            static_cast<Point*>(track->points->Data())[k] = {k, 0.5f * float(k)};
        TrackData made;
        MemoryCacheWriter cache(made.bytes);
        StreamWriteTransfer write(0);
        write.GetWriter().InitWrite(cache);
        TransferScriptObject(write, track.Get(), Track::StaticClass(), nullptr);
        write.GetWriter().EndWrite();
        TypeTreeTransfer describe(made.tree, 0, nullptr, 0);
        describe.BeginField("Base", "Track", nullptr, 0);
        TransferScriptObject(describe, track.Get(), Track::StaticClass(), nullptr);
        describe.EndField();
        return made;
    }();
    return data;
}

void BM_SafeReadNestedArray(benchmark::State& state)
{
    const TrackData& data = StoredTrack();
    sys::Ref<Track> track(static_cast<Track*>(NewScriptObjectConstructed(Track::StaticClass())));
    SafeReadPlans plans(kMemDefault);
    for (auto _ : state)
    {
        MemoryCacheReader cache(data.bytes);
        SafeReadTransfer transfer;
        transfer.Begin(data.tree, 0, data.bytes.size(), 0, kMemTempAlloc).InitRead(cache, 0, data.bytes.size());
        transfer.SetPlans(&plans);
        transfer.BeginField("Base", "Track", nullptr, SafeReadTransfer::kIgnoreTypeName);
        TransferScriptObject(transfer, track.Get(), Track::StaticClass(), nullptr);
        transfer.EndField();
        transfer.GetReader().EndRead();
        benchmark::DoNotOptimize(static_cast<Point*>(track->points->Data())[kTrackPoints - 1].b);
    }
    state.SetItemsProcessed(state.iterations() * kTrackPoints);
}
BENCHMARK(BM_SafeReadNestedArray);

void BM_StreamReadNestedArray(benchmark::State& state)
{
    const TrackData& data = StoredTrack();
    sys::Ref<Track> track(static_cast<Track*>(NewScriptObjectConstructed(Track::StaticClass())));
    for (auto _ : state)
    {
        MemoryCacheReader cache(data.bytes);
        StreamReadTransfer transfer(0);
        transfer.GetReader().InitRead(cache, 0, data.bytes.size());
        TransferScriptObject(transfer, track.Get(), Track::StaticClass(), nullptr);
        transfer.GetReader().EndRead();
        benchmark::DoNotOptimize(static_cast<Point*>(track->points->Data())[kTrackPoints - 1].b);
    }
    state.SetItemsProcessed(state.iterations() * kTrackPoints);
}
BENCHMARK(BM_StreamReadNestedArray);
} // namespace
