#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Dynamics/MeshCollider.h"
#include "Runtime/Dynamics/MeshCooking.h"
#include "Runtime/Dynamics/PhysicsQuery.h"
#include "Runtime/Dynamics/tests/PhysicsTestFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "platform/physicskit/PxPhysicsAPI.h"
#include "serialize/TypeTree.h"
#include "serialize/tests/SerializeTestUtility.h"

using namespace pxkit;

namespace
{
// A closed box of 8 corners and 12 triangles, 2 m wide, around the origin.
const std::vector<Vector3f> kCube = {Vector3f(-1, -1, -1), Vector3f(1, -1, -1), Vector3f(1, 1, -1), Vector3f(-1, 1, -1),
                                     Vector3f(-1, -1, 1),  Vector3f(1, -1, 1),  Vector3f(1, 1, 1),  Vector3f(-1, 1, 1)};
const std::vector<uint32_t> kCubeTriangles = {0, 2, 1, 0, 3, 2, 4, 5, 6, 4, 6, 7, 0, 1, 5, 0, 5, 4,
                                              3, 7, 6, 3, 6, 2, 0, 4, 7, 0, 7, 3, 1, 2, 6, 1, 6, 5};

class MeshColliderTest : public PhysicsTest
{
protected:
    void TearDown() override
    {
        PhysicsTest::TearDown();
        for (const auto& [id, m] : m_Meshes)
            if (Object::FindObjectByInstanceId(id) == m)
                DestroyObjectImmediate(m);
        m_Meshes.clear();
    }

    // Float positions and 32-bit indices in one submesh.
    Mesh* MakeMesh(const char* name, const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices,
                   int topology = kPrimitiveTriangles, uint32_t baseVertex = 0)
    {
        Mesh* m = static_cast<Mesh*>(
            Object::Produce(TypeOf<Mesh>(), TypeOf<Mesh>(), 0, kMemBaseObject, kCreateObjectDefault));
        m->SetName(name);
        m->ResizeVertices(uint32_t(positions.size()), 0x1);
        SharedMeshData& d = m->GetSharedDataForWrite();
        std::memcpy(d.m_VertexData.GetChannelDataPtr(0), positions.data(), positions.size() * sizeof(Vector3f));
        d.m_IndexFormat = kIndexFormat32;
        d.m_IndexBuffer.resize_initialized(indices.size() * 4, 0);
        if (!indices.empty())
            std::memcpy(d.m_IndexBuffer.data(), indices.data(), indices.size() * 4);
        d.m_SubMeshes[0].indexCount = uint32_t(indices.size());
        d.m_SubMeshes[0].topology = topology;
        d.m_SubMeshes[0].baseVertex = baseVertex;
        m_Meshes.emplace_back(m->GetInstanceID(), m);
        return m;
    }

    MeshCollider* AddMeshCollider(GameObject& go, Mesh* mesh, bool convex = false)
    {
        MeshCollider* c = Add<MeshCollider>(go);
        if (convex)
            c->SetConvex(true);
        c->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : 0);
        return c;
    }

    static PxBaseMesh* KitMesh(const MeshCollider& c, PxVec3* scale = nullptr)
    {
        PxTriangleMeshGeometry triangles;
        PxConvexMeshGeometry convex;
        if (c.GetShape() == nullptr)
            return nullptr;
        if (c.GetShape()->getTriangleMeshGeometry(triangles))
        {
            if (scale)
                *scale = triangles.scale.scale;
            return triangles.triangleMesh;
        }
        if (c.GetShape()->getConvexMeshGeometry(convex))
        {
            if (scale)
                *scale = convex.scale.scale;
            return convex.convexMesh;
        }
        return nullptr;
    }

    static size_t CountStarting(const LogCapture& log, const char* prefix)
    {
        size_t n = 0;
        for (const LogCapture::Record& r : log.Records())
            n += r.message.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<std::pair<int32_t, Mesh*>> m_Meshes; // by id: a test may destroy some
};

// Mesh collider fields as a stored file holds them.
struct StoredMeshCollider
{
    int version = 3;
    bool convex = true;
    int32_t options = 14;
    bool inflate = false; // version 2 only
    float skinWidth = 0.01f;

    static const char* GetTypeString() { return "MeshCollider"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(convex, "m_Convex");
        transfer.Align();
        if (version == 2)
            transfer.Transfer(inflate, "m_InflateMesh");
        else
            transfer.Transfer(options, "m_CookingOptions");
        transfer.Align();
        transfer.Transfer(skinWidth, "m_SkinWidth");
    }
};

void ReadStored(MeshCollider& collider, StoredMeshCollider stored)
{
    TypeTree tree;
    MakeTypeTree(stored, "MeshCollider", tree);
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    ASSERT_TRUE(SafeRead(collider, "MeshCollider", tree, bytes));
    collider.CheckConsistency();
    collider.AfterLoad(kAfterLoadDefault);
}
} // namespace

TEST_F(MeshColliderTest, MeshTrianglesAndPrimitiveCountsByTopology)
{
    const std::vector<Vector3f> points(6, Vector3f::zero);
    struct Case
    {
        const char* name;
        int topology;
        std::vector<uint32_t> indices;
        uint32_t baseVertex;
        std::vector<uint32_t> triangles;
        uint32_t primitives;
    };
    const Case kCases[] = {
        {"triangles with a base vertex", kPrimitiveTriangles, {0, 1, 2, 2, 1}, 1, {1, 2, 3}, 1},
        {"strip, odd triangles turned", kPrimitiveTriangleStrip, {0, 1, 2, 3}, 0, {0, 1, 2, 2, 1, 3}, 2},
        {"quads", kPrimitiveQuads, {0, 1, 2, 3}, 0, {0, 1, 2, 0, 2, 3}, 2},
        {"lines give none", kPrimitiveLines, {0, 1, 2, 3}, 0, {}, 2},
        {"line strip", kPrimitiveLineStrip, {0, 1, 2}, 0, {}, 2},
        {"points", kPrimitivePoints, {0, 1, 2}, 0, {}, 3},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Mesh* m = MakeMesh("m", points, c.indices, c.topology, c.baseVertex);
        dynamic_array<uint32_t> triangles(kMemTempAlloc);
        m->GetTriangles(triangles);
        EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()), c.triangles);
        EXPECT_EQ(m->GetPrimitiveCount(), c.primitives);
    }
    // A submesh whose range runs past the index bytes gives nothing.
    Mesh* m = MakeMesh("short", points, {0, 1, 2});
    m->GetSharedDataForWrite().m_SubMeshes[0].indexCount = 6;
    dynamic_array<uint32_t> triangles(kMemTempAlloc);
    m->GetTriangles(triangles);
    EXPECT_TRUE(triangles.empty());
}

TEST_F(MeshColliderTest, DefaultCollidersShareTheMeshesKitMeshUnderAPlainScale)
{
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);
    GameObject* a = Make("A");
    GameObject* b = Make("B", Vector3f(10, 0, 0));
    b->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    MeshCollider* ca = AddMeshCollider(*a, cube);
    MeshCollider* cb = AddMeshCollider(*b, cube);
    PxVec3 sa, sb;
    ASSERT_NE(KitMesh(*ca, &sa), nullptr);
    EXPECT_EQ(KitMesh(*ca), KitMesh(*cb, &sb));
    EXPECT_EQ(KitMesh(*ca), static_cast<PxBaseMesh*>(cube->GetSharedTriangleMesh()));
    EXPECT_TRUE(ca->UsesSharedKitMesh() && cb->UsesSharedKitMesh());
    EXPECT_EQ(sa.x, 1.0f);
    EXPECT_EQ(sb.x, 2.0f);
    EXPECT_EQ(sb.z, 2.0f);

    // The shared hull serves convex colliders the same way.
    MeshCollider* hull = AddMeshCollider(*Make("Hull", Vector3f(20, 0, 0)), cube, true);
    EXPECT_EQ(KitMesh(*hull), static_cast<PxBaseMesh*>(cube->GetSharedConvexMesh()));
    EXPECT_EQ(KitMesh(*hull)->getNbVertices(), 8u);

    // Rays find the scaled shape where it is.
    RaycastHit hit;
    ASSERT_TRUE(Manager().GetPhysicsQuery().Raycast(Ray{Vector3f(10, 5, 0.5f), Vector3f(0, -1, 0)}, 10.0f, hit, -1,
                                                    kQueryTriggerUseGlobal));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    EXPECT_EQ(hit.collider, cb->GetInstanceID());
    EXPECT_LT(hit.faceID, 12u);
}

TEST_F(MeshColliderTest, NewColliderTakesTheMeshFilterMesh)
{
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);
    GameObject* go = Make("Filtered");
    Add<MeshFilter>(*go)->SetMeshReference(cube->GetInstanceID());
    MeshCollider* c = Add<MeshCollider>(*go);
    EXPECT_EQ(c->GetSharedMeshID(), cube->GetInstanceID());
    EXPECT_NE(c->GetShape(), nullptr);
}

TEST_F(MeshColliderTest, SkewedOrMirroredScalesCookAPrivateMeshWithTheScaleBakedIn)
{
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);
    // Rotated under a parent stretched along x: the world scale has skew.
    GameObject* parent = Make("Parent");
    parent->QueryTransform()->SetLocalScale(Vector3f(2, 1, 1));
    GameObject* skewed = Make("Skewed", Vector3f::zero, parent);
    skewed->QueryTransform()->SetLocalRotation(Quaternionf(0, 0, 0.38268343f, 0.92387953f));
    MeshCollider* c = AddMeshCollider(*skewed, cube);
    PxVec3 scale;
    PxBaseMesh* own = KitMesh(*c, &scale);
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(c->UsesSharedKitMesh());
    EXPECT_NE(own, static_cast<PxBaseMesh*>(cube->GetSharedTriangleMesh()));
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);

    // One negative axis: baked, and the triangle mesh's winding reversed.
    GameObject* mirrored = Make("Mirrored", Vector3f(10, 0, 0));
    mirrored->QueryTransform()->SetLocalScale(Vector3f(-1, 2, 1));
    MeshCollider* m = AddMeshCollider(*mirrored, cube);
    PxBaseMesh* mesh = KitMesh(*m);
    ASSERT_NE(mesh, nullptr);
    EXPECT_FALSE(m->UsesSharedKitMesh());
    EXPECT_EQ(mesh->getVertices()[1].x, -1.0f);
    EXPECT_EQ(mesh->getVertices()[2].y, 2.0f);
    const uint32_t* t = mesh->getTriangles();
    EXPECT_EQ(std::vector<uint32_t>(t, t + 3), (std::vector<uint32_t>{0, 1, 2}));
    // A hull under the same scale is baked but not flipped (it has no winding).
    m->SetConvex(true);
    ASSERT_NE(KitMesh(*m), nullptr);
    EXPECT_FALSE(m->UsesSharedKitMesh());

    // Back to a plain scale: the shape goes back to the shared mesh.
    mirrored->QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    Step(1);
    PxVec3 plain;
    EXPECT_EQ(KitMesh(*m, &plain), static_cast<PxBaseMesh*>(cube->GetSharedConvexMesh()));
    EXPECT_EQ(plain.y, 3.0f);
}

TEST_F(MeshColliderTest, ConcaveShapesStayOffTriggersAndMovingBodies)
{
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);
    GameObject* go = Make("Body");
    Rigidbody* body = Add<Rigidbody>(*go);
    body->SetUseGravity(false);
    MeshCollider* c = AddMeshCollider(*go, cube);
    EXPECT_EQ(c->GetShape(), nullptr);
    LogCapture log;
    Step(1);
    const char* kNonKinematic = "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported";
    ASSERT_EQ(CountStarting(log, kNonKinematic), 1u);
    const std::string& logged = log.Records()[0].message;
    const std::string tail = " Scene hierarchy path \"Body\", Mesh asset path \"\" Mesh name \"Cube\"";
    EXPECT_EQ(logged.substr(logged.size() - std::min(logged.size(), tail.size())), tail) << logged;

    body->SetIsKinematic(true);
    ASSERT_NE(c->GetShape(), nullptr);
    EXPECT_EQ(c->GetShape()->getGeometryType(), PxGeometryType::eTRIANGLEMESH);
    EXPECT_EQ(c->GetAttachedRigidbody(), body);
    body->SetIsKinematic(false);
    EXPECT_EQ(c->GetShape(), nullptr);

    // Without the body the mesh is a static shape of its own.
    DestroyObjectImmediate(body);
    ASSERT_NE(c->GetShape(), nullptr);
    EXPECT_EQ(c->GetAttachedRigidbody(), nullptr);

    // Triggers: a concave mesh refuses to become one, a convex trigger refuses to become concave.
    log.Clear();
    c->SetIsTrigger(true);
    EXPECT_FALSE(c->GetIsTrigger());
    c->SetConvex(true);
    c->SetIsTrigger(true);
    ASSERT_TRUE(c->GetIsTrigger());
    c->SetConvex(false);
    EXPECT_TRUE(c->GetConvex());
    EXPECT_EQ(c->GetShape()->getGeometryType(), PxGeometryType::eCONVEXMESH);
    EXPECT_EQ(log.Count("Triggers on concave MeshColliders are not supported"), 2u);
}

TEST_F(MeshColliderTest, InflationCooksPrivatelyAndFollowsTheSkinWidth)
{
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);
    MeshCollider* c = AddMeshCollider(*Make("Hull"), cube, true);
    StoredMeshCollider stored;
    stored.options = 15;
    stored.skinWidth = 0.5f;
    ReadStored(*c, stored);
    EXPECT_EQ(c->GetCookingOptions(), 15);
    PxBaseMesh* inflated = KitMesh(*c);
    ASSERT_NE(inflated, nullptr);
    EXPECT_FALSE(c->UsesSharedKitMesh());
    const PxVec3 v = inflated->getVertices()[0];
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), std::sqrt(3.0f) + 0.5f, 1e-4f);
    c->SetSkinWidth(0.25f);
    ASSERT_NE(KitMesh(*c), nullptr);
    const PxVec3 w = KitMesh(*c)->getVertices()[0];
    EXPECT_NEAR(std::sqrt(w.x * w.x + w.y * w.y + w.z * w.z), std::sqrt(3.0f) + 0.25f, 1e-4f);

    // Without inflation the width changes nothing; 0 is kept as the smallest width.
    stored.options = 14;
    ReadStored(*c, stored);
    c->SetConvex(true); // options take effect at the next re-creation
    PxBaseMesh* plain = KitMesh(*c);
    EXPECT_EQ(plain, static_cast<PxBaseMesh*>(cube->GetSharedConvexMesh()));
    c->SetSkinWidth(0.0f);
    EXPECT_EQ(c->GetSkinWidth(), 1e-20f);
    EXPECT_EQ(KitMesh(*c), plain);

    // Version 2 stored a flag instead of the options.
    StoredMeshCollider old;
    old.version = 2;
    old.inflate = true;
    ReadStored(*c, old);
    EXPECT_EQ(c->GetCookingOptions(), 15);
}

TEST_F(MeshColliderTest, MeshesThatCannotBeCookedGiveNoShapeAndSayWhy)
{
    struct Case
    {
        const char* name;
        std::vector<uint32_t> indices;
        bool readable;
        bool dropVertexData;
        bool skewed;
        const char* error; // the message's start; null for no message
    };
    const Case kCases[] = {
        {"no primitives", {}, true, false, false, nullptr},
        {"index past the vertices", {0, 1, 8}, true, false, false,
         "CollisionMeshData couldn't be created because the mesh has triangle indices past its 8 vertices."},
        {"no vertex data for the shared cook", kCubeTriangles, false, true, false,
         "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible. , Mesh asset path "
         "\"\" Mesh name \"Bad\""},
        {"unreadable under a skewed scale", kCubeTriangles, false, false, true,
         "This MeshCollider (GameObject: 'Skewed' Mesh: 'Bad') requires the mesh to be marked as readable"},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        Mesh* mesh = MakeMesh("Bad", kCube, c.indices);
        mesh->SetIsReadable(c.readable);
        if (c.dropVertexData)
            mesh->GetSharedDataForWrite().m_VertexData.Deallocate();
        GameObject* go = Make("Plain");
        if (c.skewed)
        {
            go = Make("Skewed");
            go->QueryTransform()->SetLocalScale(Vector3f(-1, 1, 2));
        }
        LogCapture log;
        MeshCollider* collider = AddMeshCollider(*go, mesh);
        EXPECT_EQ(collider->GetShape(), nullptr);
        EXPECT_EQ(log.Count(), c.error ? 1u : 0u);
        if (c.error)
        {
            EXPECT_EQ(CountStarting(log, c.error), 1u) << (log.Count() ? log.Records()[0].message : "");
        }
    }
}

TEST_F(MeshColliderTest, MeshChangesAndDestructionReachTheCollider)
{
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);
    MeshCollider* c = AddMeshCollider(*Make("A"), cube);
    PxBaseMesh* shared = KitMesh(*c);
    ASSERT_NE(shared, nullptr);
    // A changed mesh keeps its stale cache; colliders cook their own at the next set.
    cube->SetChannelsDirty(0x1, false);
    EXPECT_TRUE(cube->GetCollisionMeshData().IsDirty());
    c->SetSharedMesh(cube->GetInstanceID());
    ASSERT_NE(KitMesh(*c), nullptr);
    EXPECT_NE(KitMesh(*c), shared);
    EXPECT_FALSE(c->UsesSharedKitMesh());
    // Unchanged since: the same set does nothing.
    PxBaseMesh* own = KitMesh(*c);
    c->SetSharedMesh(cube->GetInstanceID());
    EXPECT_EQ(KitMesh(*c), own);

    DestroyObjectImmediate(cube);
    EXPECT_EQ(c->GetShape(), nullptr);
    EXPECT_EQ(c->GetSharedMesh(), nullptr);
}

TEST_F(MeshColliderTest, BodiesComeToRestOnAMeshFloor)
{
    // A 20 x 20 floor of two triangles facing up.
    Mesh* floor = MakeMesh("Floor", {Vector3f(-10, 0, -10), Vector3f(10, 0, -10), Vector3f(10, 0, 10),
                                     Vector3f(-10, 0, 10)},
                           {0, 2, 1, 0, 3, 2});
    AddMeshCollider(*Make("Floor"), floor);
    GameObject* ball = Make("Ball", Vector3f(0, 3, 0));
    Add<SphereCollider>(*ball);
    Add<Rigidbody>(*ball);
    GameObject* box = Make("Box", Vector3f(4, 2, 0));
    Add<MeshCollider>(*box)->SetConvex(true);
    box->QueryComponent<MeshCollider>()->SetSharedMesh(MakeMesh("Cube", kCube, kCubeTriangles)->GetInstanceID());
    box->QueryTransform()->SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
    Add<Rigidbody>(*box);
    Step(150);
    EXPECT_NEAR(ball->QueryTransform()->GetWorldPosition().y, 0.5f, 0.05f);
    EXPECT_NEAR(box->QueryTransform()->GetWorldPosition().y, 0.5f, 0.05f);
}

TEST_F(MeshColliderTest, MemoryStreamGrowsInSteps)
{
    MemoryStream stream(kMemTempAlloc);
    const std::vector<uint8_t> bytes(5000, 7);
    EXPECT_EQ(stream.write(bytes.data(), 10), 10u);
    EXPECT_EQ(stream.GetCapacity(), 4096u);
    EXPECT_EQ(stream.write(bytes.data(), 5000), 5000u);
    EXPECT_EQ(stream.GetCapacity(), 14096u);
    EXPECT_EQ(stream.GetSize(), 5010u);
    // Reads stop at the written bytes, not at the capacity.
    std::vector<uint8_t> back(6000);
    EXPECT_EQ(stream.read(back.data(), 6000), 5010u);
    EXPECT_EQ(stream.read(back.data(), 1), 0u);

    const uint8_t external[3] = {1, 2, 3};
    MemoryStream over(external, 3);
    EXPECT_EQ(over.read(back.data(), 8), 3u);
    EXPECT_EQ(back[2], 3u);
}

TEST_F(MeshColliderTest, PhysicsInterfaceCooksReadsAndDescribesMeshes)
{
    IPhysics* physics = ModuleInterfaces::GetPhysics();
    ASSERT_NE(physics, nullptr);
    Mesh* cube = MakeMesh("Cube", kCube, kCubeTriangles);

    // Cooked bytes in either byte order read back as the same mesh.
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        ASSERT_TRUE(physics->CookMeshToBytes(cube, false, false, bigEndian, bytes));
        auto* mesh = static_cast<PxTriangleMesh*>(physics->CreateMeshFromCookedData(false, bytes.data(), bytes.size()));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->getNbTriangles(), 12u);
        EXPECT_EQ(mesh->getVertices()[6].z, 1.0f);
        physics->ReleaseTriangleMesh(mesh);
        // The wrong kind, cut bytes and no bytes give none.
        LogCapture log;
        EXPECT_EQ(physics->CreateMeshFromCookedData(true, bytes.data(), bytes.size()), nullptr);
        EXPECT_EQ(physics->CreateMeshFromCookedData(false, bytes.data(), bytes.size() - 1), nullptr);
        EXPECT_EQ(physics->CreateMeshFromCookedData(false, nullptr, 64), nullptr);
    }

    // Baked bytes fill the mesh's cache: no cook is needed.
    Mesh* baked = MakeMesh("Baked", kCube, kCubeTriangles);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    ASSERT_TRUE(physics->CookMeshToBytes(cube, true, false, false, bytes));
    baked->GetCollisionMeshData().SetBakedData(true, bytes.data(), uint32_t(bytes.size()));
    baked->GetSharedDataForWrite().m_VertexData.Deallocate();
    EXPECT_NE(baked->GetSharedConvexMesh(), nullptr);

    // Usage flags cook while loading, before the vertex data may go.
    Mesh* loaded = MakeMesh("Loaded", kCube, kCubeTriangles);
    loaded->m_MeshUsageFlags = Mesh::kCreateTriangleMeshOnLoad;
    loaded->AfterLoadThreaded();
    loaded->GetSharedDataForWrite().m_VertexData.Deallocate();
    EXPECT_NE(loaded->GetSharedTriangleMesh(), nullptr);
    {
        LogCapture log; // the hull was not asked for: it cannot be cooked now
        EXPECT_EQ(loaded->GetSharedConvexMesh(), nullptr);
    }

    // Shape info of a mesh collider: the transform's pose and scale.
    GameObject* go = Make("Mesh", Vector3f(1, 2, 3));
    go->QueryTransform()->SetLocalScale(Vector3f(2, 3, 4));
    MeshCollider* c = AddMeshCollider(*go, cube);
    ColliderShapeInfo info;
    ASSERT_TRUE(physics->GetColliderShapeInfo(c, info));
    EXPECT_EQ(info.kind, 0);
    EXPECT_EQ(info.mesh, cube);
    EXPECT_EQ(info.centre, Vector3f(1, 2, 3));
    EXPECT_EQ(info.size, Vector3f(2, 3, 4));
    EXPECT_EQ(physics->GetMeshColliderMeshID(*c), cube->GetInstanceID());
    MeshCollider* empty = AddMeshCollider(*Make("Empty"), nullptr);
    EXPECT_FALSE(physics->GetColliderShapeInfo(empty, info));
    EXPECT_EQ(DescribeMeshAssetPath(cube), "Mesh asset path \"\"");
    EXPECT_EQ(DescribeMeshAssetPath(nullptr), "");
}
