#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace
{
class SkinnedTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetGfxDevicePointer();
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::FindObjectByInstanceId(it->first) == it->second)
                DestroyObjectImmediate(it->second);
        SetGfxDevice(m_Previous);
    }
    GameObject* Make(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        go->QueryTransform()->SetLocalPosition(position);
        m_Objects.emplace_back(go->GetInstanceID(), go);
        return go;
    }
    // Vertex i at (i, 0, 0) bound wholly to bone i; identity bind poses.
    Mesh* MakeSkinnedMesh(int vertices, bool weights = true)
    {
        Mesh* mesh = NewTestObject<Mesh>();
        m_Objects.emplace_back(mesh->GetInstanceID(), mesh);
        mesh->ResizeVertices(uint32_t(vertices), 0x1);
        SharedMeshData& d = mesh->GetSharedDataForWrite();
        for (int v = 0; v < vertices; ++v)
        {
            const float p[3] = {float(v), 0, 0};
            std::memcpy(d.m_VertexData.GetChannelDataPtr(0) + v * 12, p, 12);
        }
        d.m_BindPose.resize_initialized(size_t(vertices), Matrix4x4f::identity);
        if (weights)
        {
            std::vector<BoneWeights4> w(static_cast<size_t>(vertices));
            for (int v = 0; v < vertices; ++v)
                w[v] = BoneWeights4{{1, 0, 0, 0}, {v, 0, 0, 0}};
            EXPECT_TRUE(mesh->SetBoneWeights(w.data(), uint32_t(vertices)));
        }
        return mesh;
    }
    SkinnedMeshRenderer* MakeRenderer(Mesh* mesh, int bones)
    {
        GameObject* go = Make("skinned");
        SkinnedMeshRenderer* r =
            static_cast<SkinnedMeshRenderer*>(AddComponent(*go, TypeOf<SkinnedMeshRenderer>(), nullptr, nullptr));
        r->SetMesh(mesh);
        std::vector<PPtr<Transform>> list;
        for (int b = 0; b < bones; ++b)
        {
            GameObject* bone = Make("bone");
            bone->QueryTransform()->ChangeParent(go->QueryTransform(), Transform::kLocalPositionStays);
            list.push_back(PPtr<Transform>(bone->QueryTransform()));
        }
        r->SetBones(list.data(), list.size());
        return r;
    }
    // One frame of the renderer update manager.
    static void NextFrame()
    {
        RendererUpdateManager& updates = GetRendererUpdateManager();
        updates.AdvanceFrame();
        updates.PrepareFrame(GetRendererScene());
        updates.UpdateAll(GetRendererScene());
    }
    // Vertex v as the skinning job wrote it into the skinned vertex buffer.
    static Vector3f Vertex(SkinnedMeshRenderer& r, int v, uint32_t stride)
    {
        r.WaitForPendingSkinning();
        Vector3f p;
        std::memcpy(&p.x, RecordingGfxDevice::BufferData(r.GetSkinnedVertexBuffer()) + v * stride, 12);
        return p;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<std::pair<int32_t, Object*>> m_Objects;
};

TEST_F(SkinnedTest, BonesPerVertexIsClampedToTheMeshsBoneIndices)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
    const int dimension = r->GetCachedMesh()->GetVertexData().GetChannels().channels[13].dimension & 7;
    ASSERT_GT(dimension, 0);
    EXPECT_EQ(std::min(4, dimension), r->GetBonesPerVertex(false)) << "quality 0 without the settings: 4";
    r->SetQuality(1);
    EXPECT_EQ(1, r->GetBonesPerVertex(false));
    r->SetMesh(MakeSkinnedMesh(2, false));
    EXPECT_EQ(0, r->GetBonesPerVertex(false)) << "no bone indices";
}

TEST_F(SkinnedTest, BlendWeightsGrowWithinTheChannelsAndRefuseOthers)
{
    Mesh* mesh = MakeSkinnedMesh(2);
    mesh->GetBlendShapeData().channels.resize_initialized(5);
    SkinnedMeshRenderer* r = MakeRenderer(mesh, 2);
    r->SetBlendWeight(3, 0.7f);
    EXPECT_EQ(0.7f, r->GetBlendWeight(3));
    EXPECT_EQ(0.0f, r->GetBlendWeight(4));
    EXPECT_EQ(4, r->CountSignificantBlendWeights());
    {
        LogCapture capture;
        r->SetBlendWeight(5, 1.0f);
        r->SetBlendWeight(-1, 1.0f); // once a write before the array
        EXPECT_EQ((std::vector<std::string>{"Array index (5) is out of bounds (size=5)",
                                            "Array index (-1) is out of bounds (size=5)"}),
                  capture.Messages());
    }
    struct Row
    {
        std::vector<float> weights;
        int significant;
    };
    for (const Row& row : {Row{{0.5f, 0, 0.00005f}, 1}, Row{{0.0001f, 0, 0}, 0}, Row{{0, 0, 0, 0, 0.2f}, 5}})
    {
        for (int i = 0; i < 5; ++i)
            r->SetBlendWeight(i, i < int(row.weights.size()) ? row.weights[i] : 0.0f);
        EXPECT_EQ(row.significant, r->CountSignificantBlendWeights());
    }
}

TEST_F(SkinnedTest, ScaledRootIsCarriedByTheMatrixOrByTheLocalBounds)
{
    GameObject* root = Make("root", Vector3f(1, 0, 0));
    root->QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));

    // Without bone indices: the root's full matrix and its transform type.
    Mesh* plain = MakeSkinnedMesh(2, false);
    plain->SetLocalAABB(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    SkinnedMeshRenderer* r = MakeRenderer(plain, 0);
    r->SetRootBone(root->QueryTransform()->GetInstanceID());
    r->UpdateSkinnedTransformInfo();
    const TransformInfo& info = r->GetTransformInfoRaw();
    EXPECT_EQ(2.0f, info.worldMatrix.Get(0, 0));
    EXPECT_EQ(uint32_t(kUniformScaleClass), info.transformType & 5);
    EXPECT_EQ(Vector3f(2, 2, 2), info.worldAABB.m_Extent);

    // Skinned: rotation and position only; the scale lives in the local box.
    SkinnedMeshRenderer* s = MakeRenderer(MakeSkinnedMesh(2), 2);
    s->SetRootBone(root->QueryTransform()->GetInstanceID());
    s->UpdateSkinnedTransformInfo();
    const TransformInfo& skinned = s->GetTransformInfoRaw();
    EXPECT_EQ(1.0f, skinned.worldMatrix.Get(0, 0));
    EXPECT_EQ(1.0f, skinned.worldMatrix.Get(0, 3));
    EXPECT_EQ(0u, skinned.transformType & 5);
}

TEST_F(SkinnedTest, VisibleRendererIsSkinnedOnTheCPUEachFrame)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
    ASSERT_TRUE(r->IsInScene());
    r->GetBones()[1].Get()->SetLocalPosition(Vector3f(0, 1, 0));

    SetPlayerFrameIsRegularStep(true);
    SkinAllVisibleRenderers();
    EXPECT_EQ(nullptr, r->GetSkinnedVertexBuffer()) << "not visible: not skinned";

    RendererScene& scene = GetRendererScene();
    const int32_t dynamicIndex = r->GetSceneHandle() - scene.GetStaticCount();
    scene.InvokeBecameVisible(nullptr, 0, &dynamicIndex, 1);
    EXPECT_TRUE(SkinnedMeshRendererManager::Get().IsVisible(*r));
    EXPECT_TRUE(r->NeedsSkinning());
    SkinAllVisibleRenderers();
    const uint32_t stride = r->GetCachedMesh()->GetVertexData().GetStream(0).stride;
    ASSERT_NE(nullptr, r->GetSkinnedVertexBuffer());
    EXPECT_EQ(2u * stride, r->GetSkinnedVertexBuffer()->GetDesc().size);
    // The job writes into the mapped buffer; the write ends at the wait.
    EXPECT_TRUE(r->HasPendingSkinning());
    EXPECT_EQ(0u, m_Device.Count("EndBufferWrite"));
    EXPECT_EQ(Vector3f(0, 0, 0), Vertex(*r, 0, stride));
    EXPECT_EQ(Vector3f(1, 1, 0), Vertex(*r, 1, stride)) << "follows bone 1";
    EXPECT_FALSE(r->HasPendingSkinning());
    EXPECT_EQ(1u, m_Device.Count("EndBufferWrite"));
    EXPECT_TRUE(r->GetCPUSkinnedVertices().empty()) << "no CPU copy without cloth";
    EXPECT_FALSE(r->NeedsSkinning());

    // The next frame's write waits for nothing left over and keeps the buffer.
    GfxBuffer* buffer = r->GetSkinnedVertexBuffer();
    r->GetBones()[1].Get()->SetLocalPosition(Vector3f(0, 2, 0));
    SkinAllVisibleRenderers();
    EXPECT_EQ(buffer, r->GetSkinnedVertexBuffer());
    EXPECT_EQ(Vector3f(1, 2, 0), Vertex(*r, 1, stride));

    // A changed vertex count re-describes the buffer at the next skinning.
    SkinnedMeshRenderer* grown = MakeRenderer(MakeSkinnedMesh(2), 3);
    ASSERT_TRUE(grown->SkinOnCPU());
    EXPECT_EQ(2u * stride, grown->GetSkinnedVertexBuffer()->GetDesc().size);
    grown->SetMesh(MakeSkinnedMesh(3));
    ASSERT_TRUE(grown->SkinOnCPU());
    EXPECT_EQ(3u * stride, grown->GetSkinnedVertexBuffer()->GetDesc().size);
    EXPECT_EQ(Vector3f(2, 0, 0), Vertex(*grown, 2, stride));
}

TEST_F(SkinnedTest, RenderNodeDrawsTheSkinnedVerticesAsStreamZero)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(3), 3);
    Mesh* mesh = r->GetCachedMesh();
    SharedMeshData& d = mesh->GetSharedDataForWrite();
    const uint16_t indices[3] = {0, 1, 2};
    d.m_IndexBuffer.resize_initialized(6);
    std::memcpy(d.m_IndexBuffer.data(), indices, 6);
    d.m_SubMeshes[0].indexCount = 3;
    d.m_SubMeshes[0].vertexCount = 3;
    mesh->SetChannelsDirty(0x1, true);

    RenderNodeQueue queue;
    const int node = r->FillRenderNode(queue, 0.0f);
    ASSERT_NE(-1, node) << "skinned on the way";
    ASSERT_NE(nullptr, r->GetSkinnedVertexBuffer());
    const MeshNodeData& data = *static_cast<const MeshNodeData*>(queue.GetNode(node).customData);
    EXPECT_EQ(r->GetSkinnedVertexBuffer(), data.stream0Replacement);
    MeshDrawBuffers buffers;
    DrawBuffersRange range;
    ASSERT_TRUE(MeshDrawBuffers::BuildForSubMesh(buffers, range, m_Device, data, 0x1, 0, 0));
    EXPECT_EQ(r->GetSkinnedVertexBuffer(), buffers.streams[0].buffer);
    EXPECT_EQ(3u, range.indexCount);
    queue.Cleanup();
    EXPECT_EQ(1, mesh->GetSharedData().GetRefCount());

    r->SetMesh(nullptr);
    EXPECT_EQ(-1, r->FillRenderNode(queue, 0.0f));
}

TEST_F(SkinnedTest, CPUSkinningRefusesLayoutsTheKernelsCannotRead)
{
    Mesh* mesh = MakeSkinnedMesh(2);
    mesh->SetChannelFormat(0, kVertexFormatFloat16, 4);
    SkinnedMeshRenderer* r = MakeRenderer(mesh, 2);
    LogCapture capture;
    EXPECT_FALSE(r->SkinOnCPU());
    EXPECT_EQ((std::vector<std::string>{"The mesh's vertex layout cannot be skinned on the CPU."}), capture.Messages());

    // Bone indices past the bind poses are refused before any pose is read.
    Mesh* fewPoses = MakeSkinnedMesh(3);
    fewPoses->GetSharedDataForWrite().m_BindPose.resize_initialized(1);
    r->SetMesh(fewPoses);
    LogCapture second;
    EXPECT_FALSE(r->SkinOnCPU());
    EXPECT_EQ((std::vector<std::string>{"Bone weights do not match bones."}), second.Messages());
}

TEST_F(SkinnedTest, GpuSkinningIsChosenOnlyWhereTheGpuCanDoIt)
{
    auto* settings = static_cast<PlayerSettings*>(Object::Produce(
        &PlayerSettings::s_TypeRecord, &PlayerSettings::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
    settings->ResetToDefaults();
    GameManagerTable::Set(kPlayerSettingsSlot, settings);
    const uint32_t savedCaps = GetGraphicsCaps().skinningCaps;

    struct Enabled
    {
        bool setting;
        uint32_t caps;
        bool enabled;
    };
    for (const Enabled& row : {Enabled{true, 1, true}, Enabled{false, 1, false}, Enabled{true, 0, false}})
    {
        settings->gpuSkinning = row.setting;
        GetGraphicsCaps().skinningCaps = row.caps;
        EXPECT_EQ(row.enabled, IsGpuSkinningEnabled()) << row.setting << row.caps;
    }

    Mesh* mesh = MakeSkinnedMesh(2);
    mesh->GetBlendShapeData().channels.resize_initialized(1);
    SkinnedMeshRenderer* r = MakeRenderer(mesh, 2);
    EXPECT_TRUE(r->ShouldUseGpuSkinning());
    r->SetBlendWeight(0, 0.001f);
    EXPECT_FALSE(r->ShouldUseGpuSkinning()) << "a significant blend weight";
    r->SetBlendWeight(0, 0.00005f);
    EXPECT_TRUE(r->ShouldUseGpuSkinning());
    EXPECT_FALSE(MakeRenderer(MakeSkinnedMesh(2, false), 2)->ShouldUseGpuSkinning()) << "no bone indices";
    Mesh* noPoses = MakeSkinnedMesh(2);
    noPoses->GetSharedDataForWrite().m_BindPose.clear();
    EXPECT_FALSE(MakeRenderer(noPoses, 2)->ShouldUseGpuSkinning()) << "no bind poses";
    Mesh* halfPositions = MakeSkinnedMesh(2);
    halfPositions->SetChannelFormat(0, kVertexFormatFloat16, 4);
    EXPECT_FALSE(MakeRenderer(halfPositions, 2)->ShouldUseGpuSkinning()) << "positions the capture cannot write";

    // The batch: the GPU renderer fails on a device without pose buffers and
    // is left unskinned; the one with a blend weight goes to the CPU.
    SkinnedMeshRenderer* blended = MakeRenderer(MakeSkinnedMesh(2), 2);
    blended->GetCachedMesh()->GetBlendShapeData().channels.resize_initialized(1);
    blended->SetBlendWeight(0, 0.5f);
    SkinnedMeshRenderer* batch[2] = {r, blended};
    settings->gpuSkinning = true;
    GetGraphicsCaps().skinningCaps = 1;
    {
        LogCapture capture;
        SkinRenderers(batch, 2);
        EXPECT_EQ((std::vector<std::string>{"Failed to create GPU skin pose buffer!"}), capture.Messages());
    }
    EXPECT_EQ(nullptr, r->GetSkinnedVertexBuffer());
    EXPECT_NE(nullptr, blended->GetSkinnedVertexBuffer());
    EXPECT_FALSE(blended->HasPendingSkinning()) << "blend shapes are read from the mesh: waited at once";

    GetGraphicsCaps().skinningCaps = savedCaps;
    GameManagerTable::Set(kPlayerSettingsSlot, nullptr);
    Object::DestroyAndFree(settings);
}

TEST_F(SkinnedTest, BoundsFollowMovedBonesThoughTheRendererStayedStill)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
    r->SetUpdateWhenOffscreen(true);
    NextFrame();
    EXPECT_EQ(Vector3f(0.5f, 0, 0), r->GetTransformInfoRaw().worldAABB.m_Center);

    r->GetBones()[1].Get()->SetLocalPosition(Vector3f(0, 4, 0));
    NextFrame();
    const AABB& world = r->GetTransformInfoRaw().worldAABB;
    EXPECT_EQ(Vector3f(0.5f, 2, 0), world.m_Center);
    EXPECT_EQ(Vector3f(0.5f, 2, 0), world.m_Extent);
    EXPECT_EQ(world.m_Center, GetRendererScene().GetBounds()[r->GetSceneHandle()].m_Center);
}

// Renderer R with A under it, B and C under A, D under B; bones D, C and one
// that does not resolve.
TEST_F(SkinnedTest, PreparedNodeListsGiveTheBoneMatricesAndFollowTheHierarchy)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(3), 0);
    Transform& R = *r->GetGameObject().QueryTransform();
    auto child = [&](const char* name, Transform& parent, const Vector3f& position, float angle) {
        Transform& t = *Make(name)->QueryTransform();
        t.ChangeParent(&parent, Transform::kLocalPositionStays);
        t.SetLocalPosition(position);
        t.SetLocalRotation(EulerToQuaternion(Vector3f(0, angle, 0.2f), kOrderZXY));
        return &t;
    };
    Transform* A = child("A", R, Vector3f(0, 1, 0), 0.3f);
    Transform* B = child("B", *A, Vector3f(1, 0, 0), -0.4f);
    Transform* C = child("C", *A, Vector3f(0, 0, 2), 0.1f);
    Transform* D = child("D", *B, Vector3f(0.5f, 0.5f, 0), 0.7f);
    B->SetLocalScale(Vector3f(1, 2, 1));
    const PPtr<Transform> bones[3] = {PPtr<Transform>(D), PPtr<Transform>(C), PPtr<Transform>(987654)};
    r->SetBones(bones, 3);
    r->UpdateSkinnedTransformInfo();
    ASSERT_FALSE(r->IsStoredBoundsDirty());

    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    EXPECT_FALSE(manager.IsPrepared(*r));
    manager.PrepareDirtyRenderers();
    ASSERT_TRUE(manager.IsPrepared(*r));
    auto slot = [](Transform* t) { return int32_t(t->GetHierarchySlot().index); };
    auto nodes = [&] {
        const dynamic_array<int32_t> list = manager.GetPreparedNodeSlots(*r);
        return std::vector<int32_t>(list.begin(), list.end());
    };
    // From the top of the hierarchy, every ancestor once, parents first.
    EXPECT_EQ((std::vector<int32_t>{0, slot(&R), slot(A), slot(B), slot(D), slot(C)}),
              nodes());

    auto expectBothPathsAgree = [&] {
        Matrix4x4f fast[3], slow[3];
        ASSERT_TRUE(manager.GetSkinMatrices(*r, fast, 3));
        ASSERT_TRUE(manager.GetSkinMatricesSlow(*r, slow, 3));
        for (int b = 0; b < 3; ++b)
            for (int e = 0; e < 16; ++e)
                EXPECT_NEAR(slow[b][e], fast[b][e], 1e-5f) << "bone " << b << " element " << e;
        EXPECT_EQ(Matrix4x4f::identity.m_Data[5], fast[2][5]) << "the missing bone is node 0, the identity";
    };
    expectBothPathsAgree();
    // Moving bones changes no shape: still prepared, still the same matrices.
    A->SetLocalPosition(Vector3f(3, -1, 2));
    D->SetLocalRotation(EulerToQuaternion(Vector3f(0.5f, 0, 0), kOrderZXY));
    EXPECT_TRUE(manager.IsPrepared(*r));
    expectBothPathsAgree();

    // Growing the hierarchy past its capacity moves every slot to a new record.
    for (int i = 0; i < 40; ++i)
        Make("filler")->QueryTransform()->ChangeParent(B, Transform::kLocalPositionStays);
    manager.PrepareDirtyRenderers();
    expectBothPathsAgree();

    // A change of shape under the root releases the list.
    C->ChangeParent(D, Transform::kLocalPositionStays);
    EXPECT_FALSE(manager.IsPrepared(*r));
    manager.PrepareDirtyRenderers();
    ASSERT_TRUE(manager.IsPrepared(*r));
    EXPECT_EQ((std::vector<int32_t>{0, slot(&R), slot(A), slot(B), slot(D), slot(C)}),
              nodes());
    expectBothPathsAgree();

    // The renderer's own transform moving to another hierarchy releases it too.
    Transform& holder = *Make("holder")->QueryTransform();
    R.ChangeParent(&holder, Transform::kLocalPositionStays);
    EXPECT_FALSE(manager.IsPrepared(*r));
    manager.PrepareDirtyRenderers();
    EXPECT_TRUE(manager.IsPrepared(*r));
    expectBothPathsAgree();

    // A bone in another hierarchy keeps the renderer on the slow path.
    Transform* stranger = Make("stranger")->QueryTransform();
    const PPtr<Transform> elsewhere[3] = {PPtr<Transform>(D), PPtr<Transform>(stranger), PPtr<Transform>(C)};
    r->SetBones(elsewhere, 3);
    manager.PrepareDirtyRenderers();
    EXPECT_FALSE(manager.IsPrepared(*r));
    Matrix4x4f matrices[3];
    EXPECT_TRUE(manager.GetSkinMatrices(*r, matrices, 3));
}

TEST_F(SkinnedTest, FramesPrepareTheBoneListOnceTheBoundsAreKnown)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    NextFrame();
    EXPECT_FALSE(manager.IsPrepared(*r)) << "its bounds were still to be computed";
    NextFrame();
    EXPECT_TRUE(manager.IsPrepared(*r));
    r->GetBones()[1].Get()->SetLocalPosition(Vector3f(2, 3, 0));
    NextFrame();
    EXPECT_TRUE(manager.IsPrepared(*r)) << "moving a bone changes no shape";
    Matrix4x4f fast[2], slow[2];
    ASSERT_TRUE(manager.GetSkinMatrices(*r, fast, 2));
    ASSERT_TRUE(manager.GetSkinMatricesSlow(*r, slow, 2));
    EXPECT_NEAR(slow[1].Get(1, 3), fast[1].Get(1, 3), 1e-5f);
    EXPECT_NEAR(3.0f, fast[1].Get(1, 3), 1e-5f);
}

TEST_F(SkinnedTest, RenderersSharingARootKeepItsInterestUntilTheLastIsReleased)
{
    // Two renderers under one top transform, each bound to a bone of the other's subtree too.
    Transform& top = *Make("top")->QueryTransform();
    SkinnedMeshRenderer* first = MakeRenderer(MakeSkinnedMesh(2), 2);
    SkinnedMeshRenderer* second = MakeRenderer(MakeSkinnedMesh(2), 2);
    for (SkinnedMeshRenderer* r : {first, second})
    {
        r->GetGameObject().QueryTransform()->ChangeParent(&top, Transform::kLocalPositionStays);
        r->UpdateSkinnedTransformInfo();
    }
    const PPtr<Transform> crossed[2] = {first->GetBones()[0], second->GetBones()[1]};
    first->SetBones(crossed, 2);
    second->SetBones(crossed, 2);
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    manager.PrepareDirtyRenderers();
    ASSERT_TRUE(manager.IsPrepared(*first) && manager.IsPrepared(*second));
    auto rootWatched = [&] {
        const TransformAccess at = top.GetHierarchySlot();
        return TransformHierarchyChangeDispatch::IsSystemInterested(*at.hierarchy, int32_t(at.index),
                                                                    manager.GetRootSystem());
    };
    EXPECT_TRUE(rootWatched());
    manager.MarkDirty(*first);
    EXPECT_TRUE(rootWatched()) << "the second renderer still has this root";
    manager.MarkDirty(*second);
    EXPECT_FALSE(rootWatched());

    // A destroyed bone releases the list before its slot can be reused.
    manager.PrepareDirtyRenderers();
    ASSERT_TRUE(manager.IsPrepared(*first));
    // (the fixture skips objects no longer alive)
    DestroyObjectImmediate(&crossed[1].Get()->GetGameObject());
    EXPECT_FALSE(manager.IsPrepared(*first));
    EXPECT_FALSE(manager.IsPrepared(*second));
}

void ExpectSameTransformInfo(const TransformInfo& expected, const TransformInfo& actual, const char* name)
{
    for (int e = 0; e < 16; ++e)
        EXPECT_NEAR(expected.worldMatrix[e], actual.worldMatrix[e], 1e-5f) << name << " element " << e;
    EXPECT_EQ(expected.transformType, actual.transformType) << name;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(expected.worldAABB.m_Center[k], actual.worldAABB.m_Center[k], 1e-5f) << name;
        EXPECT_NEAR(expected.worldAABB.m_Extent[k], actual.worldAABB.m_Extent[k], 1e-5f) << name;
        EXPECT_NEAR(expected.localAABB.m_Center[k], actual.localAABB.m_Center[k], 1e-5f) << name;
        EXPECT_NEAR(expected.localAABB.m_Extent[k], actual.localAABB.m_Extent[k], 1e-5f) << name;
    }
}

// The prepared refresh (job threads) against the renderer's own update.
TEST_F(SkinnedTest, PreparedRefreshGivesWhatTheRenderersOwnUpdateGives)
{
    struct Case
    {
        const char* name;
        Vector3f rootScale;
        bool weights;
        bool offscreen;
        uint32_t expectedKind; // transform type without the bones-per-vertex bit
    };
    const Case cases[] = {
        {"plain mesh, scaled root: the full matrix", Vector3f(2, 2, 2), false, false, kUniformScaleClass},
        {"skinned, scaled root: the scale in the local box", Vector3f(2, 2, 2), true, false, 0},
        {"skinned, mirrored root", Vector3f(-1, 3, 1), true, false, kMirroredScaleClass},
        {"skinned, unscaled root", Vector3f(1, 1, 1), true, false, 0},
        {"skinned offscreen: bounds from the bones", Vector3f(1, 2, 1), true, true, 0},
        {"plain mesh offscreen: the mesh's bounds", Vector3f(3, 3, 3), false, true, kUniformScaleClass},
    };
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    int32_t frame = 100;
    for (const Case& c : cases)
    {
        GameObject* root = Make("root", Vector3f(1, -2, 3));
        root->QueryTransform()->SetLocalRotation(EulerToQuaternion(Vector3f(0.3f, -0.5f, 0.1f), kOrderZXY));
        root->QueryTransform()->SetLocalScale(c.rootScale);
        Mesh* mesh = MakeSkinnedMesh(2, c.weights);
        mesh->SetLocalAABB(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 0.25f, 0.25f)));
        SkinnedMeshRenderer* r = MakeRenderer(mesh, 2);
        r->GetGameObject().QueryTransform()->ChangeParent(root->QueryTransform(), Transform::kLocalPositionStays);
        r->SetRootBone(root->QueryTransform()->GetInstanceID());
        r->SetUpdateWhenOffscreen(c.offscreen);
        r->GetBones()[1].Get()->SetLocalPosition(Vector3f(1, 4, -2));
        r->UpdateSkinnedTransformInfo();
        manager.PrepareDirtyRenderers();
        ASSERT_TRUE(manager.IsPrepared(*r)) << c.name;

        // Bones move after preparation: no change of shape, still prepared.
        r->GetBones()[0].Get()->SetLocalPosition(Vector3f(-1, 0.5f, 0));
        ASSERT_TRUE(manager.UpdatePreparedRenderer(*r, ++frame, nullptr)) << c.name;
        const TransformInfo fast = r->GetTransformInfoRaw();
        r->UpdateSkinnedTransformInfo();
        ExpectSameTransformInfo(r->GetTransformInfoRaw(), fast, c.name);
        EXPECT_EQ(c.expectedKind, fast.transformType & ~2u) << c.name;
    }
}

// Many renderers over several hierarchies: the frame refreshes the moved
// ones in the batch jobs and the ones whose bones alone moved in the
// pending pass's jobs, each as its own update would.
TEST_F(SkinnedTest, FramesRefreshPreparedRenderersInJobs)
{
    SkinnedMeshRendererManager& manager = SkinnedMeshRendererManager::Get();
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> tops;
    for (int h = 0; h < 5; ++h)
        tops.push_back(Make("top", Vector3f(float(h), 0, 0))->QueryTransform());
    for (int i = 0; i < 40; ++i)
    {
        SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
        r->GetGameObject().QueryTransform()->ChangeParent(tops[size_t(i) % tops.size()],
                                                          Transform::kLocalPositionStays);
        r->SetUpdateWhenOffscreen(true);
        renderers.push_back(r);
    }
    NextFrame();
    // A renderer's first refresh shows no motion.
    for (SkinnedMeshRenderer* r : renderers)
        EXPECT_EQ(0, std::memcmp(&r->GetTransformInfoRaw().worldMatrix, &r->GetTransformInfoRaw().prevWorldMatrix,
                                 sizeof(Matrix4x4f)));
    NextFrame();
    for (SkinnedMeshRenderer* r : renderers)
        ASSERT_TRUE(manager.IsPrepared(*r)) << "offscreen renderers take the prepared path too";

    // Bones alone move for the even ones, the renderer itself for every third.
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        if (i % 2 == 0)
            renderers[i]->GetBones()[1].Get()->SetLocalPosition(Vector3f(float(i), 3, 0));
        if (i % 3 == 0)
            renderers[i]->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(0, 0, float(i)));
    }
    std::vector<Matrix4x4f> before;
    for (SkinnedMeshRenderer* r : renderers)
        before.push_back(r->GetTransformInfoRaw().worldMatrix);
    NextFrame();
    for (size_t i = 0; i < renderers.size(); ++i)
    {
        SkinnedMeshRenderer& r = *renderers[i];
        EXPECT_TRUE(manager.IsPrepared(r)) << i;
        const TransformInfo fromJobs = r.GetTransformInfoRaw();
        EXPECT_EQ(0, std::memcmp(&before[i], &fromJobs.prevWorldMatrix, sizeof(Matrix4x4f))) << i;
        const AABB& scene = GetRendererScene().GetBounds()[r.GetSceneHandle()];
        EXPECT_EQ(fromJobs.worldAABB.m_Center, scene.m_Center) << i;
        r.UpdateSkinnedTransformInfo();
        ExpectSameTransformInfo(r.GetTransformInfoRaw(), fromJobs, "renderer");
        if (i % 2 == 0)
        {
            EXPECT_NEAR(1.5f, fromJobs.worldAABB.m_Center.y, 1e-5f) << i;
        }
    }
}

// On OpenGL ES, CPU-skinned buffers take the dynamic geometry's mode 2
// when the device presizes its dynamic buffers.
TEST_F(SkinnedTest, CpuSkinnedBufferModeFollowsTheDynamicGeometryOnGLES)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        bool presized;
        uint32_t mode;
    };
    const Case cases[] = {{kGfxRendererOpenGLES3x, true, 2},
                          {kGfxRendererOpenGLCore, true, 2},
                          {kGfxRendererOpenGLES20, false, 1},
                          {kGfxRendererNull, true, 1}};
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.gles.presizedDynamicGeometry;
    for (const Case& c : cases)
    {
        RecordingGfxDevice device(c.renderer);
        SetGfxDevice(&device);
        caps.gles.presizedDynamicGeometry = c.presized;
        SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
        GfxBuffer* buffer = r->EnsureSkinnedVertexBuffer(false);
        ASSERT_NE(nullptr, buffer);
        EXPECT_EQ(c.mode, buffer->GetDesc().mode) << c.renderer;
        EXPECT_EQ(3u, r->EnsureSkinnedVertexBuffer(true)->GetDesc().mode) << "GPU skinning writes by capture";
        DestroyObjectImmediate(&r->GetGameObject()); // its buffers belong to this device
        SetGfxDevice(&m_Device);
    }
    caps.gles.presizedDynamicGeometry = saved;
}

TEST_F(SkinnedTest, DestroyingTheManagerUnregistersItsSystems)
{
    SkinnedMeshRenderer* r = MakeRenderer(MakeSkinnedMesh(2), 2);
    r->UpdateSkinnedTransformInfo();
    SkinnedMeshRendererManager::Get().PrepareDirtyRenderers();
    ASSERT_TRUE(SkinnedMeshRendererManager::Get().IsPrepared(*r));
    const TransformHierarchyChangeDispatch& dispatch = *TransformHierarchyChangeDispatch::GetInstance();
    const uint32_t systems = (1u << SkinnedMeshRendererManager::Get().GetRootSystem());
    ASSERT_EQ(systems, dispatch.GetRegisteredMask() & systems);
    SkinnedMeshRendererManager::StaticDestroy(); // frees the prepared list (the leak check sees it)
    EXPECT_EQ(0u, dispatch.GetRegisteredMask() & systems);
    EXPECT_EQ(-1, r->GetManagerIndex());
    // A fresh manager takes renderers again.
    SkinnedMeshRendererManager::Get().AddRenderer(*r);
    EXPECT_FALSE(SkinnedMeshRendererManager::Get().IsPrepared(*r));
    SkinnedMeshRendererManager::Get().PrepareDirtyRenderers();
    EXPECT_TRUE(SkinnedMeshRendererManager::Get().IsPrepared(*r));
}

TEST_F(SkinnedTest, ManagerReusesTheLastFreedIndex)
{
    SkinnedMeshRenderer* a = MakeRenderer(MakeSkinnedMesh(1), 1);
    SkinnedMeshRenderer* b = MakeRenderer(MakeSkinnedMesh(1), 1);
    const int32_t freed = a->GetManagerIndex();
    ASSERT_NE(-1, freed);
    a->SetEnabled(false);
    EXPECT_EQ(-1, a->GetManagerIndex());
    SkinnedMeshRenderer* c = MakeRenderer(MakeSkinnedMesh(1), 1);
    EXPECT_EQ(freed, c->GetManagerIndex());
    EXPECT_NE(b->GetManagerIndex(), c->GetManagerIndex());
}
// The per-frame skinning step is installed while the type is started and
// taken out of the player loop when the engine stops the type.
TEST(SkinnedMeshRendererType, SkinningStepLivesWhileTheTypeIsStarted)
{
    PlayerLoopFunction& slot = GetPlayerLoopCallbacks().systems[kPostLateUpdate_UpdateAllSkinnedMeshes];
    EXPECT_EQ(&SkinAllVisibleRenderers, slot);
    CleanupEngine();
    EXPECT_EQ(nullptr, slot);
    InitializeEngine();
    InitializeEngineGraphics();
    EXPECT_EQ(&SkinAllVisibleRenderers, slot);
}
} // namespace
