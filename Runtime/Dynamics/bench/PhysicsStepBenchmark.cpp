// Steps of 1,000 and 5,000 boxes and spheres falling onto a mesh floor (a
// MeshCollider on our side, the same triangles in a Bullet mesh on the other):
// through PhysicsManager::Simulate (transform sync, the kit step, pose
// write-back and message processing included), against a Bullet world
// stepping the same bodies directly. Both sides start from the same
// arrangement, are warmed up by the same untimed steps and then time the
// same number of steps, so they do the same simulation work. The summary
// prints our time per step as a ratio of Bullet's in this run.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Allocator/BenchRatioReporter.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Dynamics/SphereCollider.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/physicskit/PxPhysicsAPI.h"

namespace
{
constexpr int kWarmupSteps = 5;
constexpr int kTimedSteps = 150;
constexpr float kStep = 0.02f;
constexpr uint32_t kFloorCells = 40; // 40 x 40 quads of 2 m

// A grid floor at y = 0.
struct Floor
{
    std::vector<pxkit::PxVec3> points;
    std::vector<uint32_t> triangles;
    Floor()
    {
        for (uint32_t z = 0; z <= kFloorCells; ++z)
            for (uint32_t x = 0; x <= kFloorCells; ++x)
                points.emplace_back(-40.0f + 2.0f * x, 0.0f, -40.0f + 2.0f * z);
        const uint32_t row = kFloorCells + 1;
        for (uint32_t z = 0; z < kFloorCells; ++z)
            for (uint32_t x = 0; x < kFloorCells; ++x)
            {
                const uint32_t a = z * row + x, b = a + 1, c = a + row, d = c + 1;
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }
};

const Floor& GetFloor()
{
    static Floor floor;
    return floor;
}

// 20 x 20 columns, layers 1.2 m apart, staggered so the piles tumble.
btVector3 StartOf(int i)
{
    const int column = i % 400, layer = i / 400;
    return btVector3(-24.0f + 2.4f * static_cast<float>(column % 20) + 0.3f * static_cast<float>(layer % 2),
                     1.0f + 1.2f * static_cast<float>(layer),
                     -24.0f + 2.4f * static_cast<float>(column / 20) + 0.3f * static_cast<float>(layer % 3));
}

void BM_PhysicsManagerSimulate(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const Floor& floor = GetFloor();
    Mesh* mesh = static_cast<Mesh*>(
        Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, kMemBaseObject, kCreateObjectDefault));
    mesh->ResizeVertices(static_cast<uint32_t>(floor.points.size()), 0x1);
    SharedMeshData& data = mesh->GetSharedDataForWrite();
    std::memcpy(data.m_VertexData.GetChannelDataPtr(0), floor.points.data(), floor.points.size() * sizeof(pxkit::PxVec3));
    data.m_IndexFormat = kIndexFormat32;
    data.m_IndexBuffer.resize_initialized(floor.triangles.size() * 4, 0);
    std::memcpy(data.m_IndexBuffer.data(), floor.triangles.data(), floor.triangles.size() * 4);
    data.m_SubMeshes[0].indexCount = static_cast<uint32_t>(floor.triangles.size());
    GameObject* floorObject = CreateGameObjectWithComponents("Floor", "Transform", nullptr);
    static_cast<MeshCollider*>(AddComponent(*floorObject, TypeOf<MeshCollider>(), nullptr, nullptr))
        ->SetSharedMesh(mesh->GetInstanceID());

    std::vector<GameObject*> bodies;
    for (int i = 0; i < count; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("Body", "Transform", nullptr);
        const btVector3 p = StartOf(i);
        go->QueryTransform()->SetWorldPosition(Vector3f(p.x(), p.y(), p.z()));
        if (i % 2)
            AddComponent(*go, TypeOf<SphereCollider>(), nullptr, nullptr);
        else
            AddComponent(*go, TypeOf<BoxCollider>(), nullptr, nullptr);
        AddComponent(*go, TypeOf<Rigidbody>(), nullptr, nullptr);
        bodies.push_back(go);
    }
    PhysicsManager& manager = GetPhysicsManager();
    for (int i = 0; i < kWarmupSteps; ++i)
        manager.Simulate(kStep);
    for (auto _ : state)
        manager.Simulate(kStep);
    state.SetItemsProcessed(state.iterations() * count);
    for (GameObject* go : bodies)
        DestroyObjectImmediate(go);
    DestroyObjectImmediate(floorObject);
    DestroyObjectImmediate(mesh);
}

void BM_BulletDirect(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const Floor& floor = GetFloor();
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, -9.81f, 0));

    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(floor.triangles.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(floor.triangles.data());
    part.m_triangleIndexStride = 3 * sizeof(uint32_t);
    part.m_numVertices = static_cast<int>(floor.points.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(floor.points.data());
    part.m_vertexStride = sizeof(pxkit::PxVec3);
    btTriangleIndexVertexArray array;
    array.addIndexedMesh(part, PHY_INTEGER);
    btBvhTriangleMeshShape floorShape(&array, true, true);
    btRigidBody floorBody(btRigidBody::btRigidBodyConstructionInfo(0.0f, nullptr, &floorShape));
    world.addRigidBody(&floorBody);

    btBoxShape box(btVector3(0.5f, 0.5f, 0.5f));
    btSphereShape sphere(0.5f);
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < count; ++i)
    {
        btCollisionShape* shape = i % 2 ? static_cast<btCollisionShape*>(&sphere) : &box;
        btVector3 inertia(0, 0, 0);
        shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, inertia);
        info.m_startWorldTransform.setOrigin(StartOf(i));
        bodies.push_back(std::make_unique<btRigidBody>(info));
        world.addRigidBody(bodies.back().get());
    }
    for (int i = 0; i < kWarmupSteps; ++i)
        world.stepSimulation(kStep, 0);
    for (auto _ : state)
        world.stepSimulation(kStep, 0);
    state.SetItemsProcessed(state.iterations() * count);
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
    world.removeRigidBody(&floorBody);
}

BENCHMARK(BM_PhysicsManagerSimulate)->Arg(1000)->Arg(5000)->Iterations(kTimedSteps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulletDirect)->Arg(1000)->Arg(5000)->Iterations(kTimedSteps)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    auto* manager = static_cast<PhysicsManager*>(
        Object::Produce(TypeOf<PhysicsManager>(), TypeOf<PhysicsManager>(), 0, kMemBaseObject, kCreateObjectDefault));
    GameManagerTable::Set(kPhysicsManagerSlot, manager);
    manager->AfterLoad(kAfterLoadDefault);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchRatioReporter reporter("PhysicsManager::Simulate / Bullet stepSimulation per step", {
        {"BM_PhysicsManagerSimulate", "BM_BulletDirect"},
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    GameManagerTable::Set(kPhysicsManagerSlot, nullptr);
    Object::DestroyAndFree(manager);
    CleanupEngine();
    RuntimeInitCallbacks::RunCleanup();
    return 0;
}
