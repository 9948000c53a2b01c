// CloneObject of a 1,000-transform tree (root, 9 children, 90 grandchildren,
// 900 leaves) whose game objects carry a Transform and one data component,
// against building the same tree node by node with Object::Produce and
// ChangeParent (names, local positions and component data set as well).
// Each iteration's copy is destroyed outside the timing. The summary prints
// the clone time as a ratio to the build time of this run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/TransferKinds.h"

class BenchPayload : public Brume::Component
{
public:
    using Brume::Component::Component;
    int32_t value = 0;
    float weight = 0;
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

template<class TransferFunction>
void BenchPayload::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    TRANSFER(value);
    TRANSFER(weight);
}
IMPLEMENT_OBJECT_SERIALIZE(BenchPayload)
BRUME_IMPLEMENT_OBJECT_CLASS(BenchPayload, &Brume::Component::s_TypeRecord, "BenchPayload", "", 90400, false, nullptr, nullptr,
                             nullptr)

namespace
{
constexpr int kFanOut[] = {9, 10, 10}; // 1 + 9 + 90 + 900 transforms

template<typename T>
T* Make()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// One node as the peer builds it.
GameObject* MakeNode(Transform* parent, int index)
{
    GameObject* go = Make<GameObject>();
    char name[32];
    std::snprintf(name, sizeof(name), "node%d", index);
    go->SetName(name);
    Transform* t = Make<Transform>();
    go->AddComponentInternal(t);
    BenchPayload* payload = Make<BenchPayload>();
    payload->value = index;
    payload->weight = index * 0.5f;
    go->AddComponentInternal(payload);
    if (parent != nullptr)
        t->ChangeParent(parent, Transform::kLocalPositionStays);
    t->SetLocalPosition(Vector3f(float(index), 1.0f, 2.0f));
    return go;
}

GameObject* BuildTree()
{
    int index = 0;
    GameObject* root = MakeNode(nullptr, index++);
    std::vector<Transform*> level{root->QueryTransform()};
    for (int fan : kFanOut)
    {
        std::vector<Transform*> next;
        for (Transform* parent : level)
            for (int i = 0; i < fan; ++i)
                next.push_back(MakeNode(parent, index++)->QueryTransform());
        level.swap(next);
    }
    return root;
}

void DestroyTree(GameObject* go)
{
    DestroyObjectImmediate(go, 0);
}

GameObject* Source()
{
    static GameObject* source = BuildTree();
    return source;
}

void BM_CloneObject_Tree1000(benchmark::State& state)
{
    GameObject* source = Source();
    for (auto _ : state)
    {
        Object* copy = CloneObject(*source);
        benchmark::DoNotOptimize(copy);
        state.PauseTiming();
        DestroyTree(static_cast<GameObject*>(copy));
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_ProduceAndChangeParent_Tree1000(benchmark::State& state)
{
    for (auto _ : state)
    {
        GameObject* built = BuildTree();
        benchmark::DoNotOptimize(built);
        state.PauseTiming();
        DestroyTree(built);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}

BENCHMARK(BM_CloneObject_Tree1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProduceAndChangeParent_Tree1000)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Warm-up: the source and one copy and one build touch their pages first.
    DestroyTree(static_cast<GameObject*>(CloneObject(*Source())));
    DestroyTree(BuildTree());
    BenchRatioReporter reporter("CloneObject / Produce + ChangeParent per node", {
        {"BM_CloneObject_Tree1000", "BM_ProduceAndChangeParent_Tree1000"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    DestroyTree(Source());
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
