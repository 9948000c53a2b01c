#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/BaseClasses/ObjectFactory.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererSeams.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "serialize/ObjectSerialization.h"

// A second renderer class, so one game object can carry two renderers.
class ProbeRenderer : public Renderer
{
public:
    ProbeRenderer(MemLabelId label, ObjectCreationMode mode) : Renderer(kRendererLine, label, mode) {}
    BRUME_DECLARE_OBJECT_CLASS
};

// Records the renderer messages its game object receives.
class RendererMessageProbe : public Brume::Component
{
public:
    using Brume::Component::Component;
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    BRUME_DECLARE_OBJECT_CLASS
};

namespace
{
void Record(Brume::Component*, int messageIndex, MessageData&)
{
    RendererMessageProbe::Log().push_back(MessageHandlerRegistry::GetMessage(messageIndex).name);
}

void InitializeProbe()
{
    for (const MessageIdentifier* m : {&kBecameVisible, &kBecameInvisible, &kMeshFilterChanged})
        MessageHandlerRegistry::RegisterHandler(&RendererMessageProbe::s_TypeRecord, *m, Record, nullptr);
}
} // namespace

BRUME_IMPLEMENT_OBJECT_CLASS(ProbeRenderer, &Renderer::s_TypeRecord, "ProbeRenderer", "", 93210, false, nullptr,
                             nullptr, nullptr)
BRUME_IMPLEMENT_OBJECT_CLASS(RendererMessageProbe, &Brume::Component::s_TypeRecord, "RendererMessageProbe", "", 93211,
                             false, InitializeProbe, nullptr, nullptr)

namespace
{
Vector3f Translation(const Matrix4x4f& m)
{
    return Vector3f(m.Get(0, 3), m.Get(1, 3), m.Get(2, 3));
}

class RendererTest : public testing::Test
{
protected:
    void SetUp() override { RendererMessageProbe::Log().clear(); }
    void TearDown() override { DestroyAll(); }
    // Also before a test's own device goes: meshes hold its buffers.
    void DestroyAll()
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            if (Object::FindObjectByInstanceId(it->first) == it->second)
                DestroyObjectImmediate(it->second);
        for (auto& [id, mesh] : m_Meshes)
            if (Object::FindObjectByInstanceId(id) == mesh)
                DestroyObjectImmediate(mesh);
        m_Objects.clear();
        m_Meshes.clear();
    }
    template<class T>
    T* Add(GameObject& go)
    {
        return static_cast<T*>(AddComponent(go, TypeOf<T>(), nullptr, nullptr));
    }
    GameObject* Make(const char* name, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = CreateGameObjectWithComponents(name, "Transform", nullptr);
        go->QueryTransform()->SetLocalPosition(position);
        m_Objects.emplace_back(go->GetInstanceID(), go);
        return go;
    }
    // Bounds centred at (1, 0, 0); submesh i spans x in [i, i + 1].
    Mesh* MakeMesh(int subMeshes = 1)
    {
        Mesh* mesh = NewTestObject<Mesh>();
        m_Meshes.emplace_back(mesh->GetInstanceID(), mesh);
        mesh->SetLocalAABB(AABB(Vector3f(1, 0, 0), Vector3f(1, 1, 1)));
        SharedMeshData& d = mesh->GetSharedDataForWrite();
        d.m_SubMeshes.resize_initialized(subMeshes);
        for (int i = 0; i < subMeshes; ++i)
            d.m_SubMeshes[i].localAABB = AABB(Vector3f(i + 0.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        return mesh;
    }
    MeshRenderer* MakeMeshObject(const char* name, Mesh* mesh, const Vector3f& position = Vector3f(0, 0, 0))
    {
        GameObject* go = Make(name, position);
        Add<MeshFilter>(*go)->SetMeshReference(mesh != nullptr ? mesh->GetInstanceID() : 0);
        return Add<MeshRenderer>(*go);
    }
    static void NextFrame()
    {
        RendererUpdateManager& manager = GetRendererUpdateManager();
        manager.AdvanceFrame();
        manager.UpdateAll(GetRendererScene());
    }

    std::vector<std::pair<int32_t, GameObject*>> m_Objects;
    std::vector<std::pair<int32_t, Mesh*>> m_Meshes;
};

// ---------------------------------------------------------------- scene membership

TEST_F(RendererTest, MembershipFollowsBothSwitchesAndTheActiveHierarchy)
{
    MeshRenderer* r = MakeMeshObject("a", MakeMesh());
    EXPECT_TRUE(r->IsInScene());

    r->SetRenderingAllowed(false);
    EXPECT_FALSE(r->IsInScene());
    r->SetEnabled(false);
    r->SetRenderingAllowed(true);
    EXPECT_FALSE(r->IsInScene()) << "disabled";
    r->SetEnabled(true);
    EXPECT_TRUE(r->IsInScene());
    EXPECT_EQ(r, GetRendererScene().GetNodes()[r->GetSceneHandle()].renderer);

    r->GetGameObject().SetActive(false);
    EXPECT_FALSE(r->IsInScene());
    r->GetGameObject().SetActive(true);
    EXPECT_TRUE(r->IsInScene());
}

TEST_F(RendererTest, LeavingTheSceneWhileVisibleSendsBecameInvisible)
{
    MeshRenderer* r = MakeMeshObject("a", MakeMesh());
    Add<RendererMessageProbe>(r->GetGameObject());
    RendererMessageProbe::Log().clear();
    RendererScene& scene = GetRendererScene();
    const int32_t dynamicIndex = r->GetSceneHandle() - scene.GetStaticCount();
    scene.InvokeBecameVisible(nullptr, 0, &dynamicIndex, 1);
    EXPECT_TRUE(r->IsVisibleInScene());

    r->SetEnabled(false);
    EXPECT_FALSE(r->IsVisibleInScene());
    EXPECT_EQ(0u, r->GetFlags() & BaseRenderer::kVisibleBit);
    scene.InvokeBecameInvisible(); // the node is gone: nothing more
    EXPECT_EQ((std::vector<std::string>{"OnBecameVisible", "OnBecameInvisible"}), RendererMessageProbe::Log());
}

TEST_F(RendererTest, ParentHierarchyInterestIsHeldWhileAnyRendererIsInTheScene)
{
    GameObject* go = Make("two");
    MeshRenderer* mesh = Add<MeshRenderer>(*go);
    ProbeRenderer* probe = Add<ProbeRenderer>(*go);
    const TransformAccess a = go->QueryTransform()->GetHierarchySlot();
    auto interested = [&] {
        return TransformHierarchyChangeDispatch::IsSystemInterested(*a.hierarchy, int32_t(a.index),
                                                                    Renderer::GetParentHierarchySystem());
    };
    EXPECT_EQ(2, Renderer::GetParentHierarchyCount(go->GetInstanceID()));
    EXPECT_TRUE(interested());
    mesh->SetEnabled(false);
    EXPECT_EQ(1, Renderer::GetParentHierarchyCount(go->GetInstanceID()));
    EXPECT_TRUE(interested());
    probe->SetEnabled(false);
    EXPECT_EQ(0, Renderer::GetParentHierarchyCount(go->GetInstanceID()));
    EXPECT_FALSE(interested());
}

TEST_F(RendererTest, ReparentingForgetsTheSortingGroup)
{
    GameObject* parent = Make("parent");
    MeshRenderer* r = MakeMeshObject("child", MakeMesh());
    r->SetSortingGroupID(7, 0);
    r->GetGameObject().QueryTransform()->ChangeParent(parent->QueryTransform(), Transform::kWorldPositionStays);
    EXPECT_EQ(BaseRenderer::kNoSortingGroup, r->GetSortingGroupID(0));
}

// ---------------------------------------------------------------- settings

TEST_F(RendererTest, SortingKeyBiasesLayerAndOrder)
{
    MeshRenderer* r = MakeMeshObject("a", nullptr);
    struct Row
    {
        int16_t layer, order;
        uint32_t key;
    };
    for (const Row& row : {Row{0, 0, 0x80008000u}, Row{0, -32768, 0x80000000u}, Row{0, 32767, 0x8000FFFFu},
                           Row{1, 0, 0x80018000u}, Row{-1, 1, 0x7FFF8001u}})
    {
        r->SetSortingLayer(row.layer);
        r->SetSortingOrder(row.order);
        EXPECT_EQ(row.key, r->GetSortingKey()) << row.layer << " " << row.order;
        EXPECT_EQ(row.key, uint32_t(r->GetSortingValue(0)));
    }
}

TEST_F(RendererTest, LightmapIndexAbove65535IsRefused)
{
    MeshRenderer* r = MakeMeshObject("a", nullptr);
    struct Row
    {
        int value;
        uint16_t stored;
        size_t errors;
    };
    for (const Row& row : {Row{3, 3, 0}, Row{65535, 0xFFFF, 0}, Row{65536, 0xFFFF, 1}, Row{-1, 0xFFFF, 0}})
    {
        LogCapture capture;
        r->SetLightmapIndex(row.value, 1);
        EXPECT_EQ(row.stored, r->GetLightmapIndex(1)) << row.value;
        ASSERT_EQ(row.errors, capture.Count()) << row.value;
        if (row.errors != 0)
        {
            EXPECT_EQ("Lightmap index must be less than 65535", capture.Messages()[0]);
        }
    }
    EXPECT_EQ(0xFFFF, r->GetLightmapIndex(0));
}

TEST_F(RendererTest, MaterialCountLimitsTheStaticBatchRange)
{
    MeshRenderer* r = MakeMeshObject("a", MakeMesh(6));
    r->SetMaterialCount(3);
    r->SetStaticBatchInfo(0, 5);
    r->CheckConsistency();
    EXPECT_EQ(3, r->GetStaticBatchInfo().subMeshCount);
    r->SetMaterialCount(0);
    EXPECT_EQ(0, r->GetStaticBatchInfo().subMeshCount);
}

TEST_F(RendererTest, RendererBlockRoundTripsAndMasksItsFlagFields)
{
    MeshRenderer* source = MakeMeshObject("a", nullptr);
    source->SetMaterialCount(2);
    source->SetMaterialID(42, 1);
    source->SetShadowCastingMode(2);
    source->SetReceiveShadows(false);
    source->SetLightProbeUsage(4);
    source->SetLightmapIndex(9, 0);
    source->SetLightmapScaleOffset(Vector4f(2, 3, 4, 5), 1);
    source->SetSortingLayer(3);
    source->SetSortingOrder(-7);
    source->SetStaticBatchInfo(1, 2);
    source->SetAdditionalVertexStreams(77);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(*source, bytes, 0);

    MeshRenderer* copy = MakeMeshObject("b", nullptr);
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_EQ(2, copy->GetMaterialCount());
    EXPECT_EQ(42, copy->GetMaterialID(1));
    EXPECT_EQ(source->GetFlags() & ~BaseRenderer::kVisibleBit, copy->GetFlags() & ~BaseRenderer::kVisibleBit);
    EXPECT_EQ(9, copy->GetLightmapIndex(0));
    EXPECT_EQ(5.0f, copy->GetLightmapScaleOffset(1).w);
    EXPECT_EQ(3, copy->GetSortingLayer());
    EXPECT_EQ(-7, copy->GetSortingOrder());
    EXPECT_EQ(2, copy->GetStaticBatchInfo().subMeshCount);
    EXPECT_EQ(77, copy->GetAdditionalVertexStreamsID());

    // Flag fields keep only their bits: a stored m_CastShadows of 0xFF is 3.
    const size_t castShadows = 12 + 1; // after the game object reference and m_Enabled
    bytes[castShadows] = 0xFF;
    ReadObjectFromVector(*copy, bytes, 0);
    EXPECT_EQ(3, copy->GetShadowCastingMode());
    EXPECT_FALSE(copy->GetReceiveShadows());
}

// ---------------------------------------------------------------- transform updates

TEST_F(RendererTest, PreviousMatrixTrailsOneFrameAndSettlesWhenStill)
{
    MeshRenderer* r = MakeMeshObject("a", MakeMesh(), Vector3f(10, 0, 0));
    NextFrame();
    const TransformInfo& info = r->GetTransformInfoRaw();
    EXPECT_EQ(Vector3f(10, 0, 0), Translation(info.worldMatrix));
    EXPECT_EQ(Vector3f(10, 0, 0), Translation(info.prevWorldMatrix)) << "no motion in the first frame";
    EXPECT_EQ(Vector3f(11, 0, 0), GetRendererScene().GetBounds()[r->GetSceneHandle()].m_Center);

    r->GetGameObject().QueryTransform()->SetLocalPosition(Vector3f(20, 0, 0));
    NextFrame();
    EXPECT_EQ(Vector3f(20, 0, 0), Translation(info.worldMatrix));
    EXPECT_EQ(Vector3f(10, 0, 0), Translation(info.prevWorldMatrix));
    NextFrame();
    EXPECT_EQ(Vector3f(20, 0, 0), Translation(info.prevWorldMatrix)) << "stopped moving";
}

TEST_F(RendererTest, RendererOutsideTheSceneIsUpdatedOnDemandOnly)
{
    MeshRenderer* r = MakeMeshObject("a", MakeMesh(), Vector3f(1, 2, 3));
    NextFrame();
    r->SetEnabled(false);
    r->GetGameObject().QueryTransform()->SetLocalScale(Vector3f(2, 2, 2));
    NextFrame();
    EXPECT_EQ(Vector3f(1, 1, 1), r->GetTransformInfoRaw().worldAABB.m_Extent);
    const AABB world = r->GetWorldAABB();
    EXPECT_EQ(Vector3f(2, 2, 2), world.m_Extent);
    EXPECT_EQ(Vector3f(3, 2, 3), world.m_Center);
    EXPECT_EQ(uint32_t(kUniformScaleClass), r->GetTransformInfoRaw().transformType);
}

TEST_F(RendererTest, StaticBatchRootInAnotherHierarchyDrivesTheMatrix)
{
    GameObject* root = Make("root", Vector3f(0, 5, 0));
    MeshRenderer* r = MakeMeshObject("batched", MakeMesh(2), Vector3f(9, 9, 9));
    r->SetMaterialCount(2);
    r->SetStaticBatchRoot(root->QueryTransform()->GetInstanceID());
    r->SetStaticBatchInfo(0, 2);
    r->MarkTransformInfoDirty();
    NextFrame();
    EXPECT_EQ(Vector3f(0, 5, 0), Translation(r->GetTransformInfoRaw().worldMatrix));
    EXPECT_EQ(&r->GetRenderTransform(), root->QueryTransform());

    // A root that does not resolve: the identity root.
    r->SetStaticBatchRoot(0);
    r->MarkTransformInfoDirty();
    NextFrame();
    EXPECT_EQ(Vector3f(0, 0, 0), Translation(r->GetTransformInfoRaw().worldMatrix));
}

// ---------------------------------------------------------------- mesh filter and renderer

TEST_F(RendererTest, FilterHandsItsMeshToARendererAddedLater)
{
    Mesh* mesh = MakeMesh();
    GameObject* go = Make("a");
    Add<RendererMessageProbe>(*go);
    Add<MeshFilter>(*go)->SetMeshReference(mesh->GetInstanceID());
    MeshRenderer* r = Add<MeshRenderer>(*go);
    EXPECT_EQ(mesh, r->GetCachedMesh());
    EXPECT_EQ(Vector3f(1, 0, 0), r->GetLocalAABB().m_Center);
    EXPECT_FALSE(RendererMessageProbe::Log().empty());
    EXPECT_EQ("OnMeshFilterChanged", RendererMessageProbe::Log().back());

    Vector3f center, extent;
    ASSERT_TRUE(CalculateLocalRendererBounds(*go, center, extent));
    EXPECT_EQ(Vector3f(1, 1, 1), extent);

    DestroyObjectImmediate(go->QueryComponent<MeshFilter>());
    EXPECT_EQ(nullptr, r->GetCachedMesh());
    EXPECT_EQ(0, r->GetMeshReference());
    EXPECT_EQ(Vector3f(0, 0, 0), r->GetLocalAABB().m_Extent);
}

TEST_F(RendererTest, StaticBatchBoundsUseTheSubmeshesTheMeshHas)
{
    MeshRenderer* r = MakeMeshObject("a", MakeMesh(5));
    r->SetMaterialCount(8);
    struct Row
    {
        uint16_t first, count;
        float minX, maxX;
    };
    // Submesh i spans x in [i, i + 1]; the mesh's own bounds span [0, 2].
    for (const Row& row : {Row{0, 0, 0, 2}, Row{3, 1, 3, 4}, Row{2, 3, 2, 5}, Row{3, 5, 3, 5}, Row{7, 2, 0, 2}})
    {
        r->SetStaticBatchInfo(row.first, row.count);
        r->RefreshLocalBounds();
        const AABB b = r->GetLocalAABB();
        EXPECT_EQ(row.minX, b.GetMin().x) << row.first << "+" << row.count;
        EXPECT_EQ(row.maxX, b.GetMax().x) << row.first << "+" << row.count;
    }
    EXPECT_EQ(r->GetCachedMesh()->GetInstanceID(), GetStaticBatchMeshID(r->GetGameObject()));
}

// Mesh renderers become nodes in jobs; those whose mesh still has to be
// uploaded, and renderer types without prepare functions, on the main
// thread; renderers without a mesh give none. The nodes come out packed.
TEST_F(RendererTest, NodesArePreparedInJobsAndTheRestOnTheMainThread)
{
    RecordingGfxDevice device;
    GfxDevice* previous = GetGfxDevicePointer();
    SetGfxDevice(&device);
    Mesh* clean = MakeMesh();
    clean->ResizeVertices(3, 0x1);
    clean->UploadToDevice();
    ASSERT_EQ(0u, clean->GetDirtyFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty));
    Mesh* pending = MakeMesh();
    pending->ResizeVertices(3, 0x1);
    ASSERT_NE(0u, pending->GetDirtyFlags() & Mesh::kVerticesDirty);

    std::vector<int32_t> visible;
    std::set<const BaseRenderer*> expected;
    for (int i = 0; i < 400; ++i)
    {
        // Early entries without a mesh leave gaps in the first jobs' output.
        Mesh* mesh = i % 50 == 7 ? pending : (i < 130 && i % 3 == 0) ? nullptr : clean;
        Renderer* r = i % 97 == 5 ? static_cast<Renderer*>(Add<ProbeRenderer>(*Make("probe")))
                                  : MakeMeshObject("node", mesh);
        ASSERT_TRUE(r->IsInScene());
        visible.push_back(r->GetSceneHandle());
        if (mesh != nullptr || i % 97 == 5)
            expected.insert(r);
    }
    {
        RenderNodeQueue queue;
        ASSERT_EQ(expected.size(), queue.PrepareNodes(GetRendererScene(), visible.data(), visible.size()));
        ASSERT_EQ(expected.size(), queue.GetNodeCount());
        std::set<const BaseRenderer*> seen;
        for (size_t n = 0; n < queue.GetNodeCount(); ++n)
        {
            const RenderNode& node = queue.GetNode(int(n));
            EXPECT_TRUE(seen.insert(node.renderer).second) << "node " << n;
            if (node.renderer != nullptr && node.renderer->GetRendererType() == kRendererMesh)
            {
                EXPECT_NE(nullptr, node.drawSingle) << "node " << n;
            }
        }
        EXPECT_EQ(expected, seen);
        EXPECT_EQ(0u, pending->GetDirtyFlags() & Mesh::kVerticesDirty) << "uploaded on the main thread";
    }
    DestroyAll();
    SetGfxDevice(previous);
}

// Prepared nodes carry the flag word (1 unless a tree, 2 unless statically
// batched) and statically batched ones leave the additional streams out;
// FillRenderNode's nodes keep flag word 0 and the additional streams.
TEST_F(RendererTest, PreparedNodesCarryTheFlagWordAndBatchedOnesNoAdditionalStreams)
{
    RecordingGfxDevice device;
    GfxDevice* previous = GetGfxDevicePointer();
    SetGfxDevice(&device);
    Mesh* drawn = MakeMesh(2);
    drawn->ResizeVertices(3, 0x1);
    drawn->UploadToDevice();
    Mesh* extra = MakeMesh();
    extra->ResizeVertices(3, 0x8);
    extra->UploadToDevice();
    struct Row
    {
        bool tree, batched;
        uint32_t flags;
    };
    for (const Row& row : {Row{false, false, 3}, Row{true, false, 2}, Row{false, true, 1}, Row{true, true, 0}})
    {
        MeshRenderer* r = MakeMeshObject("a", drawn);
        r->SetAdditionalVertexStreams(extra->GetInstanceID());
        r->SetIsTree(row.tree);
        if (row.batched)
            r->SetStaticBatchInfo(0, 2);
        RenderNodeQueue queue;
        const int32_t handle = r->GetSceneHandle();
        ASSERT_EQ(1u, queue.PrepareNodes(GetRendererScene(), &handle, 1));
        const RenderNode& prepared = queue.GetNode(0);
        EXPECT_EQ(row.flags, prepared.flags) << row.tree << row.batched;
        EXPECT_EQ(!row.batched, static_cast<const MeshNodeData*>(prepared.customData)->additionalMeshData != nullptr);
        const RenderNode& filled = queue.GetNode(r->FillRenderNode(queue, 0.0f));
        EXPECT_EQ(0u, filled.flags);
        EXPECT_NE(nullptr, static_cast<const MeshNodeData*>(filled.customData)->additionalMeshData);
        EXPECT_EQ(DrawMeshRenderNodes, filled.drawBatched);
        queue.Cleanup();
    }
    DestroyAll();
    SetGfxDevice(previous);
}

// An equal sheet leaves the renderer's (even a shared one) alone; other
// content replaces a shared sheet by a copy, leaving the holder's unchanged.
TEST_F(RendererTest, CustomPropertiesAreCopiedOnlyWhenTheirContentDiffers)
{
    MeshRenderer* r = MakeMeshObject("a", nullptr);
    ShaderPropertySheet block;
    block.SetFloat(7, 0, 1.0f);
    r->SetCustomProperties(block);
    ShaderPropertySheet* first = r->GetCustomProperties();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(&block, first);
    EXPECT_EQ(1.0f, first->GetFloat(first->FindProperty(7, kShaderPropFloat)));

    first->AddRef(); // a render node's reference
    r->SetCustomProperties(block);
    EXPECT_EQ(first, r->GetCustomProperties()) << "same content";
    block.SetFloat(7, 0, 2.0f);
    r->SetCustomProperties(block);
    ShaderPropertySheet* second = r->GetCustomProperties();
    ASSERT_NE(first, second);
    EXPECT_EQ(2.0f, second->GetFloat(second->FindProperty(7, kShaderPropFloat)));
    EXPECT_EQ(1.0f, first->GetFloat(first->FindProperty(7, kShaderPropFloat))) << "the node's sheet is untouched";
    first->Release();
}

TEST_F(RendererTest, NewMeshClearsTheStaticBatchRangeButThePrivateCopyKeepsIt)
{
    Mesh* shared = MakeMesh(3);
    shared->ResizeVertices(3, 0x1);
    shared->SetName("rock");
    MeshRenderer* r = MakeMeshObject("a", shared);
    MeshFilter* filter = r->GetGameObject().QueryComponent<MeshFilter>();
    r->SetMaterialCount(3);
    r->SetStaticBatchInfo(1, 2);

    Mesh* own = filter->GetPrivateMesh();
    m_Meshes.emplace_back(own->GetInstanceID(), own);
    EXPECT_NE(shared, own);
    EXPECT_STREQ("rock Instance", own->GetName());
    EXPECT_EQ(3u, own->GetVertexCount());
    EXPECT_EQ(own, r->GetCachedMesh());
    EXPECT_EQ(2, r->GetStaticBatchInfo().subMeshCount);
    EXPECT_EQ(own, filter->GetPrivateMesh()) << "already this filter's";

    filter->SetMeshReference(shared->GetInstanceID());
    EXPECT_EQ(0, r->GetStaticBatchInfo().subMeshCount);
}

TEST_F(RendererTest, RendererFollowsMeshBoundsAndForgetsADestroyedMesh)
{
    Mesh* mesh = MakeMesh();
    MeshRenderer* r = MakeMeshObject("a", mesh);
    mesh->SetLocalAABB(AABB(Vector3f(0, 4, 0), Vector3f(2, 2, 2)));
    mesh->NotifyBoundsChanged();
    EXPECT_EQ(Vector3f(0, 4, 0), r->GetLocalAABB().m_Center);

    DestroyObjectImmediate(mesh);
    EXPECT_EQ(nullptr, r->GetCachedMesh());
    EXPECT_EQ(Vector3f(0, 0, 0), r->GetLocalAABB().m_Center);
}
} // namespace
