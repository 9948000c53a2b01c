// A mesh of two streams (float positions; colour bytes and half-float
// texture coordinates), with a quad and a strip submesh, uploaded on Mesa
// and drawn through its MeshRenderer's render node into a small target; a
// skinned quad skinned on the CPU and on the GPU and drawn the same way.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/BufferGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCreate.h"
#include "Runtime/GfxDevice/opengles/tests/DrawHelpers.h"
#include "Runtime/GfxDevice/opengles/tests/GfxDeviceGLESFixture.h"
#include "Runtime/GfxDevice/opengles/tests/GoldenImage.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SkinDeform.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Math/FloatToHalf.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
uint16_t FloatToHalf(float f)
{
    uint32_t a;
    std::memcpy(&a, &f, 4);
    const uint32_t t = FloatToHalfTable[(a >> 23) & 0xFF];
    const uint32_t v = t | ((a & 0x7FFFFF) >> ((t >> 16) & 0x1F));
    return uint16_t(((((v & 0xFFFF) + 1) >> 1) & 0x7FFF) | ((a >> 16) & 0x8000));
}

class MeshRendererGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        m_Previous = GetGfxDevicePointer();
        SetGfxDevice(m_Device);
    }
    void TearDown() override
    {
        // Device buffers go before the device.
        if (m_Object != nullptr)
            DestroyObjectImmediate(m_Object);
        if (m_Mesh != nullptr)
            DestroyObjectImmediate(m_Mesh);
        if (m_Program != nullptr)
            m_Device->DestroyGpuProgram(m_Program);
        // the next test's device is another one
        MeshVertexFormatManager::ForgetDeclarations();
        SetGfxDevice(m_Previous);
        GfxDeviceGLESTest::TearDown();
    }

    // Vertices 0-3: a quad over the lower left, red to blue; 4-7: a strip
    // over the upper right, green to white.
    Mesh* MakeMesh()
    {
        m_Mesh = NewTestObject<Mesh>();
        const uint32_t channels = 0x1 | 0x8 | 0x10;
        VertexChannelFormats formats = kDefaultChannelFormats;
        formats.pairs[3] = VertexChannelFormatPair{kVertexFormatColor, 4};
        formats.pairs[4] = VertexChannelFormatPair{kVertexFormatFloat16, 2};
        m_Mesh->ResizeVerticesWithLayout(8, channels, channels, formats, kSplitStreamMasks);
        SharedMeshData& d = m_Mesh->GetSharedDataForWrite();
        const float positions[8][3] = {{-0.9f, -0.9f, 0}, {-0.9f, 0.1f, 0}, {0.1f, 0.1f, 0}, {0.1f, -0.9f, 0},
                                       {0.2f, 0.2f, 0},   {0.2f, 0.9f, 0},  {0.9f, 0.2f, 0}, {0.9f, 0.9f, 0}};
        const uint8_t colors[8][4] = {{255, 0, 0, 255}, {255, 0, 0, 255}, {0, 0, 255, 255}, {0, 0, 255, 255},
                                      {0, 255, 0, 255}, {0, 255, 0, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}};
        VertexData& vd = d.m_VertexData;
        for (int v = 0; v < 8; ++v)
        {
            std::memcpy(vd.GetChannelDataPtr(0) + v * vd.GetChannelStride(0), positions[v], 12);
            std::memcpy(vd.GetChannelDataPtr(3) + v * vd.GetChannelStride(3), colors[v], 4);
            const uint16_t uv[2] = {FloatToHalf(positions[v][0]), FloatToHalf(positions[v][1])};
            std::memcpy(vd.GetChannelDataPtr(4) + v * vd.GetChannelStride(4), uv, 4);
        }
        const uint16_t indices[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        d.m_IndexBuffer.resize_initialized(sizeof(indices));
        std::memcpy(d.m_IndexBuffer.data(), indices, sizeof(indices));
        d.m_SubMeshes.resize_initialized(2);
        for (int s = 0; s < 2; ++s)
        {
            SubMesh& sm = d.m_SubMeshes[s];
            sm.topology = s == 0 ? kPrimitiveQuads : kPrimitiveTriangleStrip;
            sm.firstByte = uint32_t(s * 8);
            sm.indexCount = 4;
            sm.firstVertex = uint32_t(s * 4);
            sm.vertexCount = 4;
        }
        m_Mesh->SetChannelsDirty(channels, true);
        return m_Mesh;
    }

    // Draws `mesh` through a MeshRenderer's node into a cleared 16x16 target.
    void DrawThroughRenderer(Mesh& mesh)
    {
        m_Object = CreateGameObjectWithComponents("drawn", "Transform", nullptr);
        AddComponent(*m_Object, TypeOf<MeshFilter>(), nullptr, nullptr);
        MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*m_Object, TypeOf<MeshRenderer>(), nullptr, nullptr));
        m_Object->QueryComponent<MeshFilter>()->SetMeshReference(mesh.GetInstanceID());
        RenderNodeQueue queue;
        const int node = renderer->FillRenderNode(queue, 0.0f);
        ASSERT_EQ(0, node);
        ASSERT_NE(nullptr, queue.GetNode(node).drawSingle);
        ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
        if (m_Program == nullptr)
            ASSERT_TRUE(UseColorProgram());
        else
            UseProgramWithoutValues(*m_Device, m_Program);
        for (int subset = 0; subset < 2; ++subset)
            queue.GetNode(node).drawSingle(queue, node, 0x1 | 0x8, subset);
        EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->Api().glGetError());
        queue.Cleanup();
    }

    bool UseColorProgram()
    {
        GpuProgramCode code{reinterpret_cast<const uint8_t*>(kVertexColorProgramText),
                            sizeof(kVertexColorProgramText) - 1};
        m_Program = static_cast<GlslGpuProgramGLES*>(CreateGlslGpuProgramGLES(code, m_Holder));
        if (m_Program == nullptr || !m_Program->IsSupported())
            return false;
        UseProgramWithoutValues(*m_Device, m_Program);
        return true;
    }

    GfxDevice* m_Previous = nullptr;
    Mesh* m_Mesh = nullptr;
    GameObject* m_Object = nullptr;
    GpuProgramHolder m_Holder;
    GlslGpuProgramGLES* m_Program = nullptr;
};

TEST_F(MeshRendererGLESTest, QuadAndStripSubmeshesDrawnThroughTheRenderNode)
{
    m_Object = CreateGameObjectWithComponents("drawn", "Transform", nullptr);
    AddComponent(*m_Object, TypeOf<MeshFilter>(), nullptr, nullptr);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*m_Object, TypeOf<MeshRenderer>(), nullptr, nullptr));
    m_Object->QueryComponent<MeshFilter>()->SetMeshReference(MakeMesh()->GetInstanceID());

    RenderNodeQueue queue;
    const int node = renderer->FillRenderNode(queue, 0.0f);
    ASSERT_EQ(0, node);
    EXPECT_EQ(0, m_Mesh->GetDirtyFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty)) << "uploaded on the way";
    ASSERT_NE(nullptr, queue.GetNode(node).drawSingle);

    ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
    ASSERT_TRUE(UseColorProgram());
    const int triangles = m_Device->GetFrameStats().triangles;
    for (int subset = 0; subset < 2; ++subset)
        queue.GetNode(node).drawSingle(queue, node, 0x1 | 0x8, subset);
    EXPECT_EQ(4, m_Device->GetFrameStats().triangles - triangles);
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->Api().glGetError());
    ExpectTargetMatchesGolden(*m_Device, 16, "mesh-renderer-quad-strip");

    // The node holds the geometry: it outlives the mesh's own references.
    queue.Cleanup();
    EXPECT_EQ(1, m_Mesh->GetSharedData().GetRefCount());
}

// Two renderers of one mesh drawn as one group, the quad from the first
// node and the strip from the second: the same image as single draws.
TEST_F(MeshRendererGLESTest, NodesOfOneMeshDrawnAsAGroup)
{
    MakeMesh();
    GameObject* second = CreateGameObjectWithComponents("second", "Transform", nullptr);
    std::vector<MeshRenderer*> renderers;
    for (GameObject* go : {m_Object = CreateGameObjectWithComponents("drawn", "Transform", nullptr), second})
    {
        AddComponent(*go, TypeOf<MeshFilter>(), nullptr, nullptr);
        renderers.push_back(static_cast<MeshRenderer*>(AddComponent(*go, TypeOf<MeshRenderer>(), nullptr, nullptr)));
        go->QueryComponent<MeshFilter>()->SetMeshReference(m_Mesh->GetInstanceID());
    }
    RenderNodeQueue queue;
    const RenderNodeSubset group[2] = {{renderers[0]->FillRenderNode(queue, 0.0f), 0},
                                       {renderers[1]->FillRenderNode(queue, 0.0f), 1}};
    ASSERT_EQ(1, group[1].nodeIndex);
    ASSERT_NE(nullptr, queue.GetNode(0).drawBatched);

    ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
    ASSERT_TRUE(UseColorProgram());
    const int triangles = m_Device->GetFrameStats().triangles;
    queue.GetNode(0).drawBatched(queue, group, 2, 0x1 | 0x8);
    EXPECT_EQ(4, m_Device->GetFrameStats().triangles - triangles);
    EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->Api().glGetError());
    ExpectTargetMatchesGolden(*m_Device, 16, "mesh-renderer-quad-strip");
    queue.Cleanup();
    DestroyObjectImmediate(second);
}

// The same mesh stored by the project's writer in either byte order, with
// and without type trees, loads through the persistent manager and draws the
// same image.
TEST_F(MeshRendererGLESTest, StoredFormsLoadAndDrawTheSameImage)
{
    struct Form
    {
        bool bigEndian, typeTrees;
        const char* name;
    };
    // (big-endian data without type trees cannot be read at all)
    const Form forms[] = {{false, true, "little"}, {true, true, "big"}, {false, false, "no-trees"}};
    Mesh* source = MakeMesh();
    for (const Form& form : forms)
    {
        SCOPED_TRACE(form.name);
        Mesh* written = source;
        if (form.bigEndian)
        {
            // a big-endian file holds its vertex and index bytes big-endian
            written = NewTestObject<Mesh>();
            ASSERT_TRUE(ReadStream(*written, WriteStream(*source)));
            written->GetSharedDataForWrite().m_VertexData.SwapEndianness();
            written->SwapIndexBytes();
        }
        SerializedFileWriter writer;
        writer.SetBigEndian(form.bigEndian);
        writer.SetTypeTrees(form.typeTrees);
        const bool added = writer.AddObject(3, *written) >= 0;
        if (written != source)
            DestroyObjectImmediate(written);
        ASSERT_TRUE(added);
        const std::string path = std::string("mem:/gles-meshes/") + form.name + ".assets";
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));

        Object* loaded = PPtr<Object>::Resolve(GetPersistentManager()->InstanceIdForPathAndLocalId(core::string(path.c_str()), 3));
        ASSERT_NE(nullptr, loaded);
        ASSERT_TRUE(loaded->Is<Mesh>());
        DrawThroughRenderer(*static_cast<Mesh*>(loaded));
        ExpectTargetMatchesGolden(*m_Device, 16, "mesh-renderer-quad-strip");
        DestroyObjectImmediate(m_Object);
        m_Object = nullptr;
        DestroyObjectImmediate(loaded);
    }
}

// A quad bent by two rotated bones: positions, normals and colours, each
// vertex's weight split between the bones; bone 1's bind pose is offset.
class SkinnedMeshGLESTest : public MeshRendererGLESTest
{
protected:
    void SetUp() override
    {
        MeshRendererGLESTest::SetUp();
        m_Settings = static_cast<PlayerSettings*>(Object::Produce(&PlayerSettings::s_TypeRecord,
                                                                  &PlayerSettings::s_TypeRecord, 0, kMemBaseObject,
                                                                  kCreateObjectDefault));
        m_Settings->ResetToDefaults();
        GameManagerTable::Set(kPlayerSettingsSlot, m_Settings);
    }
    void TearDown() override
    {
        GameManagerTable::Set(kPlayerSettingsSlot, nullptr);
        Object::DestroyAndFree(m_Settings);
        MeshRendererGLESTest::TearDown();
    }

    Mesh* MakeSkinnedMesh(int32_t secondBone = 1)
    {
        m_Mesh = NewTestObject<Mesh>();
        m_Mesh->ResizeVertices(4, 0x1 | 0x2 | 0x8);
        SharedMeshData& d = m_Mesh->GetSharedDataForWrite();
        VertexData& vd = d.m_VertexData;
        const float positions[4][3] = {{-0.6f, -0.6f, 0}, {-0.6f, 0.6f, 0}, {0.6f, 0.6f, 0}, {0.6f, -0.6f, 0}};
        const float normal[3] = {0, 0.6f, 0.8f};
        const uint8_t colors[4][4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}};
        for (int v = 0; v < 4; ++v)
        {
            std::memcpy(vd.GetChannelDataPtr(0) + v * vd.GetChannelStride(0), positions[v], 12);
            std::memcpy(vd.GetChannelDataPtr(1) + v * vd.GetChannelStride(1), normal, 12);
            std::memcpy(vd.GetChannelDataPtr(3) + v * vd.GetChannelStride(3), colors[v], 4);
        }
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        d.m_IndexBuffer.resize_initialized(sizeof(indices));
        std::memcpy(d.m_IndexBuffer.data(), indices, sizeof(indices));
        d.m_SubMeshes.resize_initialized(1);
        d.m_SubMeshes[0].indexCount = 6;
        d.m_SubMeshes[0].vertexCount = 4;
        Matrix4x4f offset = Matrix4x4f::identity;
        offset.Get(0, 3) = -0.1f;
        d.m_BindPose.resize_initialized(2, Matrix4x4f::identity);
        d.m_BindPose[1] = offset;
        const BoneWeights4 weights[4] = {{{1, 0, 0, 0}, {0, secondBone, 0, 0}},
                                         {{0.75f, 0.25f, 0, 0}, {0, secondBone, 0, 0}},
                                         {{0.3f, 0.7f, 0, 0}, {0, secondBone, 0, 0}},
                                         {{0.5f, 0.5f, 0, 0}, {secondBone, 0, 0, 0}}};
        EXPECT_TRUE(m_Mesh->SetBoneWeights(weights, 4));
        m_Mesh->SetChannelsDirty(0x1 | 0x2 | 0x8, true);
        return m_Mesh;
    }

    SkinnedMeshRenderer* MakeRenderer(Mesh& mesh)
    {
        m_Object = CreateGameObjectWithComponents("skinned", "Transform", nullptr);
        auto* renderer = static_cast<SkinnedMeshRenderer*>(
            AddComponent(*m_Object, TypeOf<SkinnedMeshRenderer>(), nullptr, nullptr));
        renderer->SetMesh(&mesh);
        const float angles[2] = {0.35f, -0.5f};
        const Vector3f places[2] = {Vector3f(-0.1f, 0.05f, 0), Vector3f(0.15f, -0.1f, 0.1f)};
        PPtr<Transform> bones[2];
        for (int b = 0; b < 2; ++b)
        {
            GameObject* bone = CreateGameObjectWithComponents("bone", "Transform", nullptr);
            Transform& t = *bone->QueryTransform();
            t.ChangeParent(m_Object->QueryTransform(), Transform::kLocalPositionStays);
            t.SetLocalPosition(places[b]);
            t.SetLocalRotation(EulerToQuaternion(Vector3f(0, 0, angles[b]), kOrderZXY));
            bones[b] = PPtr<Transform>(&t);
        }
        renderer->SetBones(bones, 2);
        return renderer;
    }

    // The scalar kernel's output for the renderer's current bones.
    static std::vector<uint8_t> Reference(SkinnedMeshRenderer& renderer, int bonesPerVertex)
    {
        Mesh& mesh = *renderer.GetCachedMesh();
        const VertexData& vd = mesh.GetVertexData();
        Matrix4x4f poses[2];
        EXPECT_TRUE(renderer.ComputeSkinMatrices(poses, 2));
        std::vector<uint8_t> out(size_t(vd.GetVertexCount()) * vd.GetStream(0).stride);
        SkinVerticesScalar(vd.GetDataPtr() + vd.GetStream(0).offset, out.data(), vd.GetVertexCount(),
                           vd.GetStream(0).stride, true, false, bonesPerVertex, mesh.GetSkin(bonesPerVertex), poses);
        return out;
    }

    static std::vector<uint8_t> ReadBack(GfxBuffer* buffer)
    {
        std::vector<uint8_t> out;
        DataBufferGLES* store = buffer != nullptr ? static_cast<BufferGLES*>(buffer)->store : nullptr;
        if (store == nullptr)
            return out;
        out.resize(size_t(buffer->GetDesc().size));
        const void* p = store->Map(0, out.size(), GL_MAP_READ_BIT);
        if (p != nullptr)
            std::memcpy(out.data(), p, out.size());
        store->Unmap();
        return out;
    }

    static void ExpectFloatsNear(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected)
    {
        ASSERT_EQ(expected.size(), actual.size());
        for (size_t i = 0; i + 4 <= expected.size(); i += 4)
        {
            float a, e;
            std::memcpy(&a, actual.data() + i, 4);
            std::memcpy(&e, expected.data() + i, 4);
            EXPECT_NEAR(e, a, 1e-5f) << "float " << i / 4;
        }
    }

    void DrawNode(SkinnedMeshRenderer& renderer)
    {
        RenderNodeQueue queue;
        const int node = renderer.FillRenderNode(queue, 0.0f);
        ASSERT_EQ(0, node);
        ClearedTarget(16, ColorRGBAf(0, 0, 0, 1));
        if (m_Program == nullptr)
            ASSERT_TRUE(UseColorProgram());
        else
            UseProgramWithoutValues(*m_Device, m_Program);
        queue.GetNode(node).drawSingle(queue, node, 0x1 | 0x8, 0);
        EXPECT_EQ(GLenum(GL_NO_ERROR), m_Device->Api().glGetError());
        queue.Cleanup();
    }

    PlayerSettings* m_Settings = nullptr;
};

TEST_F(SkinnedMeshGLESTest, SkinnedOnTheCpuAndOnTheGpuLikeTheScalarKernel)
{
    ASSERT_TRUE(GetGraphicsCaps().skinningCaps & 1);
    SkinnedMeshRenderer* renderer = MakeRenderer(*MakeSkinnedMesh());

    // The CPU path, taken while the setting is off.
    m_Settings->gpuSkinning = false;
    DrawNode(*renderer);
    ASSERT_NE(nullptr, renderer->GetSkinnedVertexBuffer());
    EXPECT_EQ(1u, renderer->GetSkinnedVertexBuffer()->GetDesc().mode);
    ExpectFloatsNear(ReadBack(renderer->GetSkinnedVertexBuffer()), Reference(*renderer, 4));
    ExpectTargetMatchesGolden(*m_Device, 16, "skinned-mesh-renderer");

    // The GPU path: a buffer the capture writes, the same vertices.
    m_Settings->gpuSkinning = true;
    ASSERT_TRUE(renderer->ShouldUseGpuSkinning());
    ASSERT_TRUE(renderer->SkinOneRenderer());
    EXPECT_EQ(3u, renderer->GetSkinnedVertexBuffer()->GetDesc().mode);
    ExpectFloatsNear(ReadBack(renderer->GetSkinnedVertexBuffer()), Reference(*renderer, 4));
    DrawNode(*renderer);
    // (the same image as the CPU's)
    ExpectTargetMatchesGolden(*m_Device, 16, "skinned-mesh-renderer");

    // Fewer bones per vertex: one and two bone programs against their kernels.
    for (int quality : {1, 2})
    {
        SCOPED_TRACE(quality);
        renderer->SetQuality(quality);
        m_Settings->gpuSkinning = false;
        ASSERT_TRUE(renderer->SkinOneRenderer());
        renderer->WaitForPendingSkinning();
        ExpectFloatsNear(ReadBack(renderer->GetSkinnedVertexBuffer()), Reference(*renderer, quality));
        m_Settings->gpuSkinning = true;
        ASSERT_TRUE(renderer->SkinOneRenderer());
        ExpectFloatsNear(ReadBack(renderer->GetSkinnedVertexBuffer()), Reference(*renderer, quality));
    }

    // A significant blend weight keeps the renderer on the CPU.
    m_Mesh->GetBlendShapeData().channels.resize_initialized(1);
    renderer->SetBlendWeight(0, 0.001f);
    EXPECT_FALSE(renderer->ShouldUseGpuSkinning());
}

TEST_F(SkinnedMeshGLESTest, BoneIndicesPastTheBindPosesAreRefusedBeforeGpuSkinning)
{
    SkinnedMeshRenderer* renderer = MakeRenderer(*MakeSkinnedMesh(/*secondBone*/ 5));
    m_Settings->gpuSkinning = true;
    ASSERT_TRUE(renderer->ShouldUseGpuSkinning());
    LogCapture log;
    EXPECT_FALSE(renderer->SkinOneRenderer());
    EXPECT_EQ(1u, log.Count("Bone weights do not match bones."));
    EXPECT_EQ(nullptr, renderer->GetSkinnedVertexBuffer());
}

TEST_F(MeshRendererGLESTest, RendererWithoutAMeshAddsNoNode)
{
    m_Object = CreateGameObjectWithComponents("empty", "Transform", nullptr);
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*m_Object, TypeOf<MeshRenderer>(), nullptr, nullptr));
    RenderNodeQueue queue;
    EXPECT_EQ(-1, renderer->FillRenderNode(queue, 0.0f));
    EXPECT_EQ(0u, queue.GetNodeCount());
}
} // namespace
