// The unused-asset collection over 100,000 run-time assets, half of them
// reachable through chains of references from 500 kept roots, against a
// plain mark of the same graph with std::unordered_set and a std::vector
// stack; and the main thread's time to delete 10,000 objects with
// BatchDeleteObjects against Object::DestroyAndFree one by one. Our side
// also deletes the unreachable half (handed to the worker) and prints its
// timing lines (swallowed here); the unreachable half is made again, outside
// the timing, before each run.
#include <benchmark/benchmark.h>

#include <cstdarg>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "serialize/TransferKinds.h"

class ChainAsset : public NamedObject
{
public:
    using NamedObject::NamedObject;
    PPtr<Object> next;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void ChainAsset::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    TRANSFER(next);
}
IMPLEMENT_OBJECT_SERIALIZE(ChainAsset)
BRUME_IMPLEMENT_OBJECT_CLASS(ChainAsset, &NamedObject::s_TypeRecord, "ChainAsset", "", 97001, false, nullptr, nullptr, nullptr)

namespace
{
constexpr int kChains = 500;
constexpr int kChainLength = 100; // 500 x 100 = 50,000 per half
constexpr int kDeleteCount = 10000;

ChainAsset* NewAsset()
{
    return static_cast<ChainAsset*>(
        Object::Produce(TypeOf<ChainAsset>(), TypeOf<ChainAsset>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// Heads of the chains made.
std::vector<ChainAsset*> MakeChains(bool kept)
{
    std::vector<ChainAsset*> heads;
    for (int c = 0; c < kChains; ++c)
    {
        ChainAsset* head = NewAsset();
        if (kept)
            head->SetHideFlags(1u << 5); // not to be unloaded: a root
        ChainAsset* tail = head;
        for (int i = 1; i < kChainLength; ++i)
        {
            ChainAsset* link = NewAsset();
            tail->next = PPtr<Object>(link);
            tail = link;
        }
        heads.push_back(head);
    }
    return heads;
}

void DestroyChains(const std::vector<ChainAsset*>& heads)
{
    for (ChainAsset* head : heads)
    {
        Object* at = head;
        while (at != nullptr)
        {
            Object* next = static_cast<ChainAsset*>(at)->next.GetInstanceID() != 0
                               ? ObjectRegistry::Get()->Find(static_cast<ChainAsset*>(at)->next.GetInstanceID())
                               : nullptr;
            Object::DestroyAndFree(at);
            at = next;
        }
    }
}

bool Swallow(LogType, const char*, va_list)
{
    return false;
}

void WaitForWorker()
{
    StopBatchDeleteThread();
    StartBatchDeleteThread();
}

void BM_UnloadUnusedAssets(benchmark::State& state)
{
    const LogPrintHook previous = GetLogPrintHook();
    SetLogPrintHook(Swallow);
    std::vector<ChainAsset*> kept = MakeChains(true);
    UnloadUnusedAssets(true, false); // warm-up
    for (auto _ : state)
    {
        state.PauseTiming();
        WaitForWorker();
        MakeChains(false);
        state.ResumeTiming();
        UnloadUnusedAssets(true, false);
    }
    WaitForWorker();
    DestroyChains(kept);
    SetLogPrintHook(previous);
}

// Every live object is looked at for the root flag, then the chains are
// followed by id through the registry.
void BM_PlainMark(benchmark::State& state)
{
    std::vector<ChainAsset*> kept = MakeChains(true);
    std::vector<ChainAsset*> loose = MakeChains(false);
    ObjectRegistry* registry = ObjectRegistry::Get();
    std::unordered_set<int32_t> visited;
    std::vector<int32_t> stack;
    for (auto _ : state)
    {
        visited.clear();
        stack.clear();
        for (uint32_t index = 0; index < kMaxRuntimeTypes; ++index)
            for (Object* object : registry->GetTypeSet(index))
                if ((object->GetFlagsWord() & (1u << 18)) != 0 && visited.insert(object->GetInstanceID()).second)
                    stack.push_back(object->GetInstanceID());
        while (!stack.empty())
        {
            const int32_t id = stack.back();
            stack.pop_back();
            Object* object = registry->Find(id);
            if (object == nullptr || !object->Is<ChainAsset>())
                continue;
            const int32_t next = static_cast<ChainAsset*>(object)->next.GetInstanceID();
            if (next != 0 && visited.insert(next).second)
                stack.push_back(next);
        }
        benchmark::DoNotOptimize(visited.size());
    }
    DestroyChains(kept);
    DestroyChains(loose);
}

std::vector<int32_t> MakeLoose(std::vector<Object*>& objects)
{
    std::vector<int32_t> ids;
    objects.clear();
    for (int i = 0; i < kDeleteCount; ++i)
    {
        ChainAsset* asset = NewAsset();
        objects.push_back(asset);
        ids.push_back(asset->GetInstanceID());
    }
    return ids;
}

void BM_BatchDeleteObjects(benchmark::State& state)
{
    std::vector<Object*> objects;
    for (auto _ : state)
    {
        state.PauseTiming();
        WaitForWorker();
        std::vector<int32_t> ids = MakeLoose(objects);
        state.ResumeTiming();
        BatchDeleteObjects(ids.data(), static_cast<int32_t>(ids.size()));
    }
    WaitForWorker();
}

void BM_DestroyAndFreeEach(benchmark::State& state)
{
    std::vector<Object*> objects;
    for (auto _ : state)
    {
        state.PauseTiming();
        MakeLoose(objects);
        state.ResumeTiming();
        for (Object* object : objects)
            Object::DestroyAndFree(object);
    }
}
}

BENCHMARK(BM_UnloadUnusedAssets)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainMark)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BatchDeleteObjects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DestroyAndFreeEach)->Unit(benchmark::kMillisecond);
