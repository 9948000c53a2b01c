#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/tests/MeshTestData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/PersistentManager.h"
#include "serialize/TransferOptions.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
class MeshTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_Previous = GetGfxDevicePointer();
        SetGfxDevice(&m_Device);
        // a device that reads every vertex format as stored
        GraphicsCaps& caps = GetGraphicsCaps();
        std::memcpy(m_Components, caps.vertexFormatComponents, sizeof(m_Components));
        for (int& mask : caps.vertexFormatComponents)
            mask = 15;
    }
    void TearDown() override
    {
        for (Mesh* m : m_Meshes)
            Object::DestroyAndFree(m);
        SetGfxDevice(m_Previous);
        std::memcpy(GetGraphicsCaps().vertexFormatComponents, m_Components, sizeof(m_Components));
    }
    Mesh* NewMesh(const char* name = "m")
    {
        Mesh* m = NewTestObject<Mesh>();
        m->SetName(name);
        m_Meshes.push_back(m);
        return m;
    }
    // Four positions of a unit quad, 16-bit indices in one submesh.
    Mesh* MakeQuadMesh(int topology, std::vector<uint16_t> indices, uint32_t vertices = 5)
    {
        Mesh* m = NewMesh("quad");
        m->ResizeVertices(vertices, 0x1);
        SharedMeshData& d = m->GetSharedDataForWrite();
        for (uint32_t v = 0; v < vertices; ++v)
        {
            float p[3] = {float(v), float(v % 2), 0};
            std::memcpy(d.m_VertexData.GetChannelDataPtr(0) + v * 12, p, 12);
        }
        d.m_IndexBuffer.resize_initialized(indices.size() * 2, 0);
        std::memcpy(d.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
        d.m_SubMeshes[0].indexCount = uint32_t(indices.size());
        d.m_SubMeshes[0].topology = topology;
        d.m_SubMeshes[0].vertexCount = vertices;
        m->SetChannelsDirty(0x1, true);
        return m;
    }
    static std::vector<uint16_t> IndexBytes(GfxBuffer* buffer, uint32_t first, uint32_t count)
    {
        std::vector<uint16_t> out(count);
        if (count != 0)
            std::memcpy(out.data(), RecordingGfxDevice::BufferData(buffer) + first, count * 2);
        return out;
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_Previous = nullptr;
    int m_Components[kVertexFormatCount] = {};
    std::vector<Mesh*> m_Meshes;
};

TEST_F(MeshTest, NewMeshAndCopyOnWrite)
{
    Mesh* m = NewMesh();
    EXPECT_EQ(m->GetSubMeshCount(), 1u);
    EXPECT_EQ(m->GetSubMesh(0).indexCount, 0u);
    EXPECT_EQ(m->GetVertexCount(), 0u);
    EXPECT_EQ(m->GetDirtyFlags(), Mesh::kVerticesDirty | Mesh::kIndicesDirty);
    EXPECT_TRUE(m->GetIsReadable());
    EXPECT_EQ(m->GetLocalAABB().m_Extent.x, 0.0f);

    m->ResizeVertices(3, 0x1);
    SharedMeshData* held = m->AcquireSharedMeshData();
    EXPECT_EQ(held->GetRefCount(), 2);
    m->ResizeVertices(6, 0x1);
    EXPECT_NE(&m->GetSharedData(), held);
    EXPECT_EQ(held->m_VertexData.GetVertexCount(), 3u); // the holder's copy is unchanged
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(m->GetSharedData().GetRefCount(), 1);
    held->Release();

    LogCapture log;
    EXPECT_EQ(m->GetMeshMetric(2), 1.0f);
    EXPECT_EQ(log.Count("Invalid uvSetIndex 2 for GetMeshMetric on m"), 1u);
}

TEST_F(MeshTest, StreamsLayoutFollowsSkinningAndExtraStreams)
{
    Mesh* m = NewMesh();
    StreamChannelMasks skinned = m->GetStreamsLayout(0x3011);
    EXPECT_EQ(skinned.masks[0], 0x7u);
    EXPECT_EQ(skinned.masks[1], 0xFF8u);
    EXPECT_EQ(skinned.masks[2], 0x3000u);
    m->ResizeVerticesWithLayout(2, 0x11, 0, kDefaultChannelFormats, kSplitStreamMasks);
    StreamChannelMasks plain = m->GetStreamsLayout(0x13);
    EXPECT_EQ(plain.masks[1], 0x10u);
    EXPECT_EQ(plain.masks[0], 0x3FFFu & ~0x10u);
}

TEST_F(MeshTest, UploadTriangulatesQuadsAndStrips)
{
    struct Case
    {
        int topology;
        std::vector<uint16_t> indices;
        std::vector<uint16_t> drawn;
    };
    const Case cases[] = {
        {kPrimitiveQuads, {0, 1, 2, 3, 1, 2, 3, 4}, {0, 1, 2, 0, 2, 3, 1, 2, 3, 1, 3, 4}},
        {kPrimitiveQuads, {0, 1, 2}, {}},
        {kPrimitiveTriangleStrip, {0, 1, 2, 3, 4}, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
        {kPrimitiveTriangleStrip, {0, 0, 1, 2}, {1, 0, 2}},
    };
    for (const Case& c : cases)
    {
        Mesh* m = MakeQuadMesh(c.topology, c.indices);
        m->UploadToDevice();
        const bool strip = c.topology == kPrimitiveTriangleStrip;
        const DrawBuffersRange r = m->GetSubMeshDrawRange(0, strip);
        EXPECT_EQ(r.topology, kPrimitiveTriangles);
        EXPECT_EQ(r.indexCount, c.drawn.size());
        EXPECT_EQ(r.firstIndexByte, c.indices.size() * 2);
        GfxBuffer* ib = m->GetRenderingData().m_IndexBuffer;
        ASSERT_NE(ib, nullptr);
        EXPECT_EQ(IndexBytes(ib, r.firstIndexByte, r.indexCount), c.drawn);
        // the CPU index buffer keeps the authored topology
        EXPECT_EQ(m->GetTotalIndexCount(), c.indices.size());
        EXPECT_EQ(m->GetSubMesh(0).topology, c.topology);
    }
}

TEST_F(MeshTest, DynamicMeshesUpdateTheirBuffersInPlace)
{
    for (bool dynamic : {false, true})
    {
        Mesh* m = MakeQuadMesh(kPrimitiveTriangles, {0, 1, 2});
        if (dynamic)
            m->MarkDynamic();
        m->UploadToDevice();
        m_Device.ClearEvents();
        m->SetChannelsDirty(0x1, true);
        m->UploadToDevice();
        EXPECT_EQ(m_Device.Count("DeleteBuffer"), dynamic ? 0u : 2u);
        EXPECT_EQ(m_Device.Count("CreateBuffer"), dynamic ? 0u : 2u);
        EXPECT_EQ(m_Device.Count("UpdateBuffer"), 2u);
        EXPECT_EQ(m->GetDirtyFlags() & 3, 0);
    }
}

TEST_F(MeshTest, AbnormalBoundsClearTheMesh)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        Vector3f center, extent;
        bool uploaded;
    };
    const Case cases[] = {
        {Vector3f(nan, 0, 0), Vector3f(1, 1, 1), false},
        {Vector3f(inf, 0, 0), Vector3f(1, 1, 1), false},
        {Vector3f(0, 0, 0), Vector3f(nan, 1, 1), true},
    };
    for (const Case& c : cases)
    {
        Mesh* m = MakeQuadMesh(kPrimitiveTriangles, {0, 1, 2});
        m->SetLocalAABB(AABB(c.center, c.extent));
        m_Device.ClearEvents();
        LogCapture log;
        m->UploadToDevice();
        EXPECT_EQ(m_Device.Count("CreateBuffer") != 0, c.uploaded);
        EXPECT_EQ(log.Count() == 0, c.uploaded);
        if (!c.uploaded)
        {
            EXPECT_NE(log.Messages()[0].find("Mesh 'quad': abnormal mesh bounds"), std::string::npos);
            EXPECT_NE(log.Messages()[0].find("min=("), std::string::npos);
            EXPECT_EQ(m->GetVertexCount(), 0u);
            EXPECT_EQ(m->GetAvailableChannels(), 0x1u); // the layout stays
            EXPECT_EQ(m->GetTotalIndexCount(), 0u);
        }
    }
}

TEST_F(MeshTest, NonReadableMeshesDropTheirCPUCopiesUnlessKept)
{
    struct Case
    {
        bool keepVertices, keepIndices, skinned;
    };
    for (const Case& c : {Case{false, false, false}, Case{true, false, false}, Case{false, true, false},
                          Case{false, false, true}})
    {
        Mesh* m = MakeQuadMesh(kPrimitiveTriangles, {0, 1, 2});
        if (c.skinned)
            m->ResizeVertices(5, 0x1 | 0x3000);
        m->m_KeepVertices = c.keepVertices;
        m->m_KeepIndices = c.keepIndices;
        m->UploadMeshData(true);
        EXPECT_FALSE(m->GetIsReadable());
        EXPECT_EQ(m->GetVertexData().GetDataPtr() != nullptr, c.keepVertices || c.skinned);
        EXPECT_EQ(m->GetTotalIndexCount() != 0, c.keepIndices || c.skinned);
        EXPECT_EQ(m->GetVertexData().GetChannelMask() & 1, 1u); // descriptions remain
    }
}

// Draw buffers upload pending edits only where a CPU copy is kept to upload.
TEST_F(MeshTest, MeshBuffersUploadPendingEditsOfReadableMeshes)
{
    Mesh* readable = MakeQuadMesh(kPrimitiveTriangles, {0, 1, 2});
    MeshDrawBuffers buffers;
    EXPECT_TRUE(readable->GetMeshBuffers(buffers, 0x1, nullptr, 0));
    EXPECT_EQ(0, readable->GetDirtyFlags() & (Mesh::kVerticesDirty | Mesh::kIndicesDirty));
    EXPECT_EQ(readable->GetRenderingData().m_IndexBuffer, buffers.indexBuffer);
    ASSERT_EQ(1, buffers.streamCount);
    EXPECT_EQ(readable->GetRenderingData().m_VertexBuffers[0], buffers.streams[0].buffer);
    EXPECT_NE(nullptr, buffers.declaration);

    // The second mesh's streams follow the first's.
    Mesh* extra = NewMesh("extra");
    extra->ResizeVertices(5, 0x8);
    extra->UploadToDevice();
    EXPECT_TRUE(readable->GetMeshBuffers(buffers, 0x1 | 0x8, extra, 0));
    ASSERT_EQ(2, buffers.streamCount);
    EXPECT_EQ(extra->GetRenderingData().m_VertexBuffers[0], buffers.streams[1].buffer);

    // Without its CPU copy a mesh is drawn from what it last uploaded.
    Mesh* dropped = MakeQuadMesh(kPrimitiveTriangles, {0, 1, 2});
    dropped->UploadMeshData(true);
    GfxBuffer* uploaded = dropped->GetRenderingData().m_VertexBuffers[0];
    dropped->SetChannelsDirty(0x1, false);
    EXPECT_TRUE(dropped->GetMeshBuffers(buffers, 0x1, nullptr, 0));
    EXPECT_NE(0, dropped->GetDirtyFlags() & Mesh::kVerticesDirty);
    EXPECT_EQ(uploaded, buffers.streams[0].buffer);
}

namespace
{
struct BoundsListener : MeshBoundsListener
{
    std::vector<std::string>* log = nullptr;
    const char* name = "";
    Mesh* removeFrom = nullptr;
    void OnMeshDeleted(Mesh&) override { log->push_back(std::string(name) + " deleted"); }
    void OnMeshBoundsChanged(Mesh& mesh) override
    {
        log->push_back(std::string(name) + " bounds");
        if (removeFrom != nullptr)
            mesh.RemoveBoundsListener(this);
    }
};
} // namespace

TEST_F(MeshTest, BoundsListenersHearBoundsChangesAndTheMeshGoing)
{
    std::vector<std::string> log;
    Mesh* m = MakeQuadMesh(kPrimitiveTriangles, {0, 1, 2});
    BoundsListener once, staying;
    once.log = staying.log = &log;
    once.name = "once";
    staying.name = "staying";
    once.removeFrom = m;
    m->AddBoundsListener(&once);
    m->AddBoundsListener(&staying);
    m->AddBoundsListener(&staying);
    m->RecalculateBounds();
    m->SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(1, 1, 1)));
    EXPECT_EQ((std::vector<std::string>{"once bounds", "staying bounds", "staying bounds"}), log);

    log.clear();
    m_Meshes.erase(std::find(m_Meshes.begin(), m_Meshes.end(), m));
    Object::DestroyAndFree(m);
    EXPECT_EQ((std::vector<std::string>{"staying deleted"}), log);
}

// ---------------------------------------------------------------- stored form

void ExpectSameMesh(const Mesh& a, const Mesh& b)
{
    const VertexData& va = a.GetVertexData();
    const VertexData& vb = b.GetVertexData();
    EXPECT_EQ(va.GetChannels(), vb.GetChannels());
    EXPECT_EQ(va.GetVertexCount(), vb.GetVertexCount());
    ASSERT_NE(vb.GetDataPtr(), nullptr);
    EXPECT_EQ(std::memcmp(va.GetDataPtr(), vb.GetDataPtr(), va.GetDataSize()), 0);
    EXPECT_EQ(a.GetSharedData().m_IndexBuffer.size(), b.GetSharedData().m_IndexBuffer.size());
    EXPECT_EQ(std::memcmp(a.GetSharedData().m_IndexBuffer.data(), b.GetSharedData().m_IndexBuffer.data(),
                          a.GetSharedData().m_IndexBuffer.size()),
              0);
    EXPECT_EQ(b.GetIndexFormat(), kIndexFormat32);
    ASSERT_EQ(b.GetSubMeshCount(), 2u);
    EXPECT_EQ(b.GetSubMesh(1).topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(b.GetSubMesh(1).firstByte, 16u);
    ASSERT_EQ(b.GetSharedData().m_BindPose.size(), 1u);
    EXPECT_EQ(b.GetSharedData().m_BindPose[0].Get(0, 3), 5.0f);
    ASSERT_EQ(b.GetBlendShapeData().channels.size(), 1u);
    EXPECT_EQ(b.GetBlendShapeData().channels[0].name, "smile");
    EXPECT_EQ(b.GetBlendShapeData().vertices[0].index, 3u);
    EXPECT_EQ(b.GetLocalAABB().m_Extent.z, 6.0f);
    EXPECT_EQ(b.m_MeshMetrics[1], 7.0f);
}

TEST_F(MeshTest, StoredFormRoundTrips)
{
    Mesh* source = FillForStorage(NewMesh("stored"));
    dynamic_array<uint8_t> bytes = WriteStream(*source);

    // streamed
    Mesh* streamed = NewMesh();
    ASSERT_TRUE(ReadStream(*streamed, bytes));
    ExpectSameMesh(*source, *streamed);

    // by type tree, in both byte orders (the big-endian file holds its
    // vertex and index bytes big-endian as well)
    TypeTree tree;
    MakeTypeTree(*source, "Mesh", tree);
    for (bool bigEndian : {false, true})
    {
        Mesh* swapped = NewMesh();
        ASSERT_TRUE(ReadStream(*swapped, bytes));
        if (bigEndian)
        {
            swapped->GetSharedDataForWrite().m_VertexData.SwapEndianness();
            swapped->SwapIndexBytes();
        }
        dynamic_array<uint8_t> stored = WriteStream(*swapped);
        SerializedFileWriter writer;
        writer.SetBigEndian(bigEndian);
        ASSERT_TRUE(writer.ToStoredForm(tree, stored));
        Mesh* read = NewMesh();
        ASSERT_TRUE(SafeRead(*read, "Mesh", tree, stored, bigEndian ? uint32_t(TransferOptions::SwapEndianness) : 0u));
        ExpectSameMesh(*source, *read);
    }

    // the read mesh uploads and draws its quads and strips as triangles
    streamed->UploadToDevice();
    EXPECT_EQ(streamed->GetSubMeshDrawRange(0, false).indexCount, 6u);
    EXPECT_EQ(streamed->GetSubMeshDrawRange(1, true).indexCount, 6u);
    EXPECT_NE(streamed->GetRenderingData().m_VertexBuffers[1], nullptr);
}

TEST_F(MeshTest, MalformedMeshesAreRefused)
{
    struct Case
    {
        const char* name;
        void (*damage)(Mesh& m);
        const char* problem; // null: refused parts dropped or mended, the mesh kept
    };
    const Case cases[] = {
        {"index format 2", [](Mesh& m) { m.GetSharedDataForWrite().m_IndexFormat = 2; }, "index format"},
        {"odd index bytes", [](Mesh& m) { m.GetSharedDataForWrite().m_IndexBuffer.push_back(0); }, "index byte count"},
        {"topology 6", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[0].topology = 6; }, "submesh topology"},
        {"negative topology", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[0].topology = -1; },
         "submesh topology"},
        {"submesh past the indices", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[1].indexCount = 5; },
         "submesh index range"},
        {"submesh range wraps 32 bits",
         [](Mesh& m) {
             m.GetSharedDataForWrite().m_SubMeshes[1].firstByte = 16;
             m.GetSharedDataForWrite().m_SubMeshes[1].indexCount = 0x40000000;
         },
         "submesh index range"},
        {"index past the vertices", [](Mesh& m) { m.GetSharedDataForWrite().m_IndexBuffer[0] = 4; },
         "index past the vertices"},
        {"base vertex past the vertices", [](Mesh& m) { m.GetSharedDataForWrite().m_SubMeshes[0].baseVertex = 1; },
         "index past the vertices"},
        {"stream 4",
         [](Mesh& m) {
             m.GetSharedDataForWrite().m_VertexData.GetChannelForWrite(0).stream = 4;
         },
         "vertex layout"},
        {"dimension 5",
         [](Mesh& m) { m.GetSharedDataForWrite().m_VertexData.GetChannelForWrite(0).dimension = 5; }, "vertex layout"},
        {"short vertex bytes",
         [](Mesh& m) {
             VertexData& vd = m.GetSharedDataForWrite().m_VertexData;
             vd.AllocateBlock(vd.GetDataSize() - 1);
         },
         "vertex layout"},
        {"blend frame past the vertices", [](Mesh& m) { m.GetBlendShapeData().shapes[0].vertexCount = 2; }, nullptr},
        {"blend channel past the frames", [](Mesh& m) { m.GetBlendShapeData().channels[0].frameCount = 2; }, nullptr},
        {"short full weights", [](Mesh& m) { m.GetBlendShapeData().fullWeights.clear(); }, nullptr},
        {"blend vertex index", [](Mesh& m) { m.GetBlendShapeData().vertices[0].index = 4; }, nullptr},
    };
    for (const Case& c : cases)
    {
        Mesh* source = FillForStorage(NewMesh("bad"));
        c.damage(*source);
        dynamic_array<uint8_t> bytes = WriteStream(*source);
        Mesh* read = NewMesh();
        LogCapture log;
        ReadStream(*read, bytes);
        ASSERT_EQ(log.Count(), 1u) << c.name;
        if (c.problem)
        {
            EXPECT_EQ(log.Messages()[0], std::string("Mesh 'bad' has corrupt data (") + c.problem + "); it is cleared.")
                << c.name;
            EXPECT_EQ(read->GetVertexCount(), 0u) << c.name;
            EXPECT_EQ(read->GetTotalIndexCount(), 0u) << c.name;
            EXPECT_EQ(read->GetSubMeshCount(), 1u) << c.name;
        }
        else
        {
            EXPECT_EQ(log.Messages()[0], "Mesh 'bad' has corrupt blend shapes; they are dropped.") << c.name;
            EXPECT_TRUE(read->GetBlendShapeData().channels.empty()) << c.name;
            EXPECT_EQ(read->GetVertexCount(), 4u) << c.name;
        }
        read->UploadToDevice(); // a cleared mesh still uploads (nothing)
    }
}

TEST_F(MeshTest, StoredDrawRangesAreMendedToCoverTheIndices)
{
    Mesh* source = FillForStorage(NewMesh("ranges"));
    source->GetSharedDataForWrite().m_SubMeshes[1].firstVertex = 2;
    source->GetSharedDataForWrite().m_SubMeshes[1].vertexCount = 1;
    dynamic_array<uint8_t> bytes = WriteStream(*source);
    Mesh* read = NewMesh();
    LogCapture log;
    ASSERT_TRUE(ReadStream(*read, bytes));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_EQ(read->GetSubMesh(1).firstVertex, 0u);
    EXPECT_EQ(read->GetSubMesh(1).vertexCount, 4u);
}
} // namespace

namespace
{
TEST_F(MeshTest, OlderVersionsAreConverted)
{
    OldMesh old;
    for (int v = 0; v < 10; ++v)
        old.m_Vertices.push_back(Vector3f(float(v), 0, 0));
    for (int v = 0; v < 8; ++v)
        old.m_Normals.push_back(Vector3f(0, 1, 0));
    for (int v = 0; v < 10; ++v)
        old.m_UV.push_back(Vector2f(0.5f, float(v)));
    old.m_Colors.push_back(ColorRGBA32(1, 2, 3, 4));

    struct Case
    {
        int version;
        size_t skin;
        bool bonesKept;
        size_t errors;
    };
    for (const Case& c : {Case{5, 0, false, 0}, Case{8, 10, true, 0}, Case{8, 9, false, 1}})
    {
        old.version = c.version;
        old.m_Skin.clear();
        for (size_t i = 0; i < c.skin; ++i)
            old.m_Skin.push_back(BoneWeights4{{1, 0, 0, 0}, {int32_t(i % 2), 0, 0, 0}});
        TypeTree tree;
        MakeTypeTree(old, "Mesh", tree);
        dynamic_array<uint8_t> bytes = WriteStream(old);
        Mesh* m = NewMesh();
        if (c.version > 5)
            m->ResizeVertices(10, 0x1); // held before the read: these files' vertex data is not stored here
        LogCapture log;
        ASSERT_TRUE(SafeRead(*m, "Mesh", tree, bytes));
        EXPECT_EQ(log.Count(), c.errors) << c.version;
        if (c.errors != 0)
        {
            EXPECT_EQ(log.Messages()[0], "Serialized bone weights have unexpected size");
        }
        dynamic_array<BoneWeights4> skin(kMemTempAlloc);
        EXPECT_EQ(m->GetBoneWeights(skin), c.bonesKept) << c.version;
        if (c.version > 5)
            continue;
        const VertexData& vd = m->GetVertexData();
        EXPECT_EQ(vd.GetChannelMask(), 0x1Bu);
        ASSERT_EQ(vd.GetVertexCount(), 10u);
        float normal[3], uv[2];
        std::memcpy(normal, vd.GetChannelDataPtr(1) + 7 * vd.GetChannelStride(1), 12);
        EXPECT_EQ(normal[1], 1.0f);
        std::memcpy(normal, vd.GetChannelDataPtr(1) + 8 * vd.GetChannelStride(1), 12);
        EXPECT_EQ(normal[1], 0.0f); // only 8 normals were stored
        std::memcpy(uv, vd.GetChannelDataPtr(4) + 9 * vd.GetChannelStride(4), 8);
        EXPECT_EQ(uv[1], 9.0f);
        EXPECT_EQ(vd.GetChannelDataPtr(3)[2], 3);
    }
}
} // namespace

namespace
{
std::string FreshMeshPath(const char* name)
{
    static int counter = 0;
    return "mem:/meshes/" + std::to_string(counter++) + "-" + name;
}

// Written by the project's writer in either byte order, with and without
// type trees, plain and compressed; loaded through the persistent manager,
// which checks and uploads it.
TEST_F(MeshTest, LoadsFromSerializedFiles)
{
    struct Case
    {
        bool bigEndian, typeTrees;
        int compression;
    };
    // (big-endian data without type trees is not readable at all)
    const Case cases[] = {{false, true, 0}, {true, true, 0}, {false, false, 0}, {true, true, 2}, {false, false, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.bigEndian) + std::to_string(c.typeTrees) + std::to_string(c.compression));
        Mesh* source = FillForStorage(NewMesh("filed"));
        source->m_MeshCompression = uint8_t(c.compression);
        Mesh* written = source;
        if (c.bigEndian && c.compression == 0)
        {
            // the big-endian file holds its vertex and index bytes big-endian
            written = NewMesh("filed");
            ASSERT_TRUE(ReadStream(*written, WriteStream(*source)));
            written->GetSharedDataForWrite().m_VertexData.SwapEndianness();
            written->SwapIndexBytes();
        }
        SerializedFileWriter writer;
        writer.SetBigEndian(c.bigEndian);
        writer.SetTypeTrees(c.typeTrees);
        ASSERT_GE(writer.AddObject(7, *written), 0);
        const std::string path = FreshMeshPath("mesh.assets");
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));

        m_Device.ClearEvents();
        LogCapture log;
        Object* loaded = PPtr<Object>::Resolve(GetPersistentManager()->InstanceIdForPathAndLocalId(core::string(path.c_str()), 7));
        ASSERT_NE(loaded, nullptr);
        ASSERT_TRUE(loaded->Is<Mesh>());
        Mesh& mesh = *static_cast<Mesh*>(loaded);
        EXPECT_EQ(log.Count(), 0u);
        EXPECT_EQ(mesh.GetVertexCount(), 4u);
        EXPECT_EQ(mesh.GetSubMeshDrawRange(0, false).indexCount, 6u);
        EXPECT_NE(mesh.GetInternalMeshID(), 0u);
        EXPECT_EQ(m_Device.Count("CreateBuffer"), 3u); // two vertex streams and the indices
        if (c.compression == 0)
            ExpectSameMesh(*source, mesh);
        float position[3];
        std::memcpy(position, mesh.GetVertexData().GetChannelDataPtr(0) + 3 * mesh.GetVertexData().GetChannelStride(0), 12);
        EXPECT_NEAR(position[1], 6.0f, 1e-3);
        Object::DestroyAndFree(loaded);
    }
}
} // namespace
