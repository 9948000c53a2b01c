// World position and local-to-world matrix at depths 1, 8 and 32 and for
// every node of a 10,000-node tree, against a plain pointer scene graph on
// glm holding the same values (neither caches world values: both walk the
// parents per query); re-parenting subtrees of 1, 100 and 1,000 nodes
// against moving a node between two child lists of that graph. The summary
// at the end prints each engine time as a ratio to its peer in this run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
// The peer: a node with its parent pointer, children and local values.
struct GlmNode
{
    GlmNode* parent = nullptr;
    std::vector<GlmNode*> children;
    glm::vec3 t{0.0f};
    glm::quat r{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 s{1.0f};
};

glm::vec3 GlmWorldPosition(const GlmNode* n)
{
    glm::vec3 v = n->t;
    for (const GlmNode* p = n->parent; p != nullptr; p = p->parent)
        v = p->t + p->r * (p->s * v);
    return v;
}

glm::mat4 GlmTRS(const GlmNode* n)
{
    glm::mat4 m = glm::mat4_cast(n->r);
    m[0] *= n->s.x;
    m[1] *= n->s.y;
    m[2] *= n->s.z;
    m[3] = glm::vec4(n->t, 1.0f);
    return m;
}

glm::mat4 GlmWorldMatrix(const GlmNode* n)
{
    glm::mat4 m = GlmTRS(n);
    for (const GlmNode* p = n->parent; p != nullptr; p = p->parent)
        m = GlmTRS(p) * m;
    return m;
}

void GlmSetParent(GlmNode* n, GlmNode* parent)
{
    if (n->parent != nullptr)
    {
        auto& siblings = n->parent->children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), n));
    }
    n->parent = parent;
    parent->children.push_back(n);
}

// Both graphs built with the same random local values.
struct Scene
{
    std::vector<Transform*> transforms;
    std::vector<GlmNode*> nodes;

    std::mt19937 random{42};

    size_t Add(int parent)
    {
        std::uniform_real_distribution<float> value(-1.0f, 1.0f), scale(0.9f, 1.1f);
        const glm::vec3 t(value(random), value(random), value(random));
        glm::quat r = glm::normalize(glm::quat(value(random) + 2.0f, value(random), value(random), value(random)));
        const glm::vec3 s(scale(random), scale(random), scale(random));

        GameObject* go = static_cast<GameObject*>(Object::Produce(TypeOf<GameObject>(), TypeOf<GameObject>(), 0, kMemBaseObject,
                                                                  kCreateObjectDefault));
        Transform* transform = static_cast<Transform*>(Object::Produce(TypeOf<Transform>(), TypeOf<Transform>(), 0, kMemBaseObject,
                                                                       kCreateObjectDefault));
        go->AddComponentInternal(transform);
        if (parent >= 0)
            transform->ChangeParent(transforms[parent], Transform::kLocalPositionStays);
        transform->SetLocalPosition(Vector3f(t.x, t.y, t.z));
        transform->SetLocalRotation(Quaternionf(r.x, r.y, r.z, r.w));
        transform->SetLocalScale(Vector3f(s.x, s.y, s.z));
        transforms.push_back(transform);

        GlmNode* node = new GlmNode;
        const Quaternionf stored = transform->GetLocalRotation();
        node->t = t;
        node->r = glm::quat(stored.w, stored.x, stored.y, stored.z);
        node->s = s;
        if (parent >= 0)
            GlmSetParent(node, nodes[parent]);
        nodes.push_back(node);
        return transforms.size() - 1;
    }
};

// Chains of 32 (every depth is a prefix) and one 10,000-node tree whose
// nodes hang under a random earlier node.
Scene& Chain()
{
    static Scene* scene = [] {
        Scene* s = new Scene;
        for (int i = 0; i < 32; ++i)
            s->Add(i - 1);
        return s;
    }();
    return *scene;
}

Scene& BigTree()
{
    static Scene* scene = [] {
        Scene* s = new Scene;
        s->Add(-1);
        for (int i = 1; i < 10000; ++i)
            s->Add(std::uniform_int_distribution<int>(std::max(0, i - 64), i - 1)(s->random));
        return s;
    }();
    return *scene;
}

void BM_Engine_WorldPosition(benchmark::State& state)
{
    Transform* leaf = Chain().transforms[state.range(0) - 1];
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf->GetWorldPosition());
}

void BM_Glm_WorldPosition(benchmark::State& state)
{
    GlmNode* leaf = Chain().nodes[state.range(0) - 1];
    for (auto _ : state)
        benchmark::DoNotOptimize(GlmWorldPosition(leaf));
}

void BM_Engine_WorldMatrix(benchmark::State& state)
{
    Transform* leaf = Chain().transforms[state.range(0) - 1];
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf->GetLocalToWorldMatrix());
}

void BM_Glm_WorldMatrix(benchmark::State& state)
{
    GlmNode* leaf = Chain().nodes[state.range(0) - 1];
    for (auto _ : state)
        benchmark::DoNotOptimize(GlmWorldMatrix(leaf));
}

void BM_Engine_TreeWorldPositions(benchmark::State& state)
{
    const std::vector<Transform*>& all = BigTree().transforms;
    for (auto _ : state)
        for (Transform* t : all)
            benchmark::DoNotOptimize(t->GetWorldPosition());
    state.SetItemsProcessed(state.iterations() * all.size());
}

void BM_Glm_TreeWorldPositions(benchmark::State& state)
{
    const std::vector<GlmNode*>& all = BigTree().nodes;
    for (auto _ : state)
        for (GlmNode* n : all)
            benchmark::DoNotOptimize(GlmWorldPosition(n));
    state.SetItemsProcessed(state.iterations() * all.size());
}

void BM_Engine_TreeWorldMatrices(benchmark::State& state)
{
    const std::vector<Transform*>& all = BigTree().transforms;
    Matrix4x4f m;
    for (auto _ : state)
        for (Transform* t : all)
        {
            t->GetLocalToWorldMatrixInto(m);
            benchmark::DoNotOptimize(m);
        }
    state.SetItemsProcessed(state.iterations() * all.size());
}

void BM_Glm_TreeWorldMatrices(benchmark::State& state)
{
    const std::vector<GlmNode*>& all = BigTree().nodes;
    for (auto _ : state)
        for (GlmNode* n : all)
            benchmark::DoNotOptimize(GlmWorldMatrix(n));
    state.SetItemsProcessed(state.iterations() * all.size());
}

// root -> a, b and a subtree of n nodes (a chain of bushy levels) that moves
// between a and b each iteration, within one record and between two.
struct ReparentScene
{
    Scene scene;
    size_t a, b, other, subtree;
};

ReparentScene& Reparent(int n)
{
    // Never destroyed, like the other scenes: the engine objects stay live
    // to the end, and the scenes stay reachable for the leak check.
    static auto* scenes = new std::map<int, ReparentScene*>;
    ReparentScene*& r = (*scenes)[n];
    if (r == nullptr)
    {
        r = new ReparentScene;
        const size_t root = r->scene.Add(-1);
        r->a = r->scene.Add(static_cast<int>(root));
        r->b = r->scene.Add(static_cast<int>(root));
        r->other = r->scene.Add(-1);
        r->subtree = r->scene.Add(static_cast<int>(r->a));
        for (int i = 1; i < n; ++i)
            r->scene.Add(static_cast<int>(r->subtree + (i - 1) / 4));
    }
    return *r;
}

// Moves the subtree between `a` and the node at `away` and back, and leaves
// it under `a` for the next run.
void ReparentBackAndForth(benchmark::State& state, size_t ReparentScene::*away)
{
    ReparentScene& r = Reparent(static_cast<int>(state.range(0)));
    Transform* t = r.scene.transforms[r.subtree];
    Transform* targets[2] = {r.scene.transforms[r.*away], r.scene.transforms[r.a]};
    int i = 0;
    for (auto _ : state)
        t->ChangeParent(targets[i++ & 1], Transform::kLocalPositionStays);
    if (t->GetParent() != r.scene.transforms[r.a])
        t->ChangeParent(r.scene.transforms[r.a], Transform::kLocalPositionStays);
}

void BM_Engine_ReparentSameRecord(benchmark::State& state)
{
    ReparentBackAndForth(state, &ReparentScene::b);
}

void BM_Engine_ReparentAcrossRecords(benchmark::State& state)
{
    ReparentBackAndForth(state, &ReparentScene::other);
}

void BM_Glm_Reparent(benchmark::State& state)
{
    ReparentScene& r = Reparent(static_cast<int>(state.range(0)));
    GlmNode* n = r.scene.nodes[r.subtree];
    GlmNode* targets[2] = {r.scene.nodes[r.b], r.scene.nodes[r.a]};
    int i = 0;
    for (auto _ : state)
        GlmSetParent(n, targets[i++ & 1]);
    if (n->parent != r.scene.nodes[r.a])
        GlmSetParent(n, r.scene.nodes[r.a]);
}

BENCHMARK(BM_Engine_WorldPosition)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Glm_WorldPosition)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Engine_WorldMatrix)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Glm_WorldMatrix)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Engine_TreeWorldPositions);
BENCHMARK(BM_Glm_TreeWorldPositions);
BENCHMARK(BM_Engine_TreeWorldMatrices);
BENCHMARK(BM_Glm_TreeWorldMatrices);
BENCHMARK(BM_Engine_ReparentSameRecord)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_Engine_ReparentAcrossRecords)->Arg(1)->Arg(100)->Arg(1000);
BENCHMARK(BM_Glm_Reparent)->Arg(1)->Arg(100)->Arg(1000);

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
    // Built before timing so that every page is touched once.
    Chain();
    BigTree();
    for (int n : {1, 100, 1000})
        Reparent(n);
    BenchRatioReporter reporter("engine / glm pointer graph", {
        {"BM_Engine_WorldPosition", "BM_Glm_WorldPosition"},
        {"BM_Engine_WorldMatrix", "BM_Glm_WorldMatrix"},
        {"BM_Engine_TreeWorldPositions", "BM_Glm_TreeWorldPositions"},
        {"BM_Engine_TreeWorldMatrices", "BM_Glm_TreeWorldMatrices"},
        {"BM_Engine_ReparentSameRecord", "BM_Glm_Reparent"},
        {"BM_Engine_ReparentAcrossRecords", "BM_Glm_Reparent"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
