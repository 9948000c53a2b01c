#include <gtest/gtest.h>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"

namespace
{
constexpr uint32_t kPos = 1, kNormal = 2, kColor = 8, kUV0 = 16, kUV1 = 32, kUV2 = 64, kUV4 = 256;

ChannelInfo Channel(int stream, int offset, int format, int dimension)
{
    return ChannelInfo{uint8_t(stream), uint8_t(offset), uint8_t(format), uint8_t(dimension)};
}

// Position, normal and texture coordinate 0 in one stream.
ChannelInfoArray PosNormalUV0()
{
    ChannelInfoArray c{};
    c.channels[0] = Channel(0, 0, kVertexFormatFloat, 3);
    c.channels[1] = Channel(0, 12, kVertexFormatFloat, 3);
    c.channels[4] = Channel(0, 24, kVertexFormatFloat, 2);
    return c;
}

bool Same(const ChannelInfo& a, const ChannelInfo& b)
{
    return a.stream == b.stream && a.offset == b.offset && a.format == b.format && a.dimension == b.dimension;
}

TEST(MeshVertexFormat, MissingChannelsComeFromTheDefaultStreamOrALowerTexCoord)
{
    MeshVertexFormat* format = MeshVertexFormatManager::GetFormat(PosNormalUV0());
    EXPECT_EQ(format, MeshVertexFormatManager::GetFormat(PosNormalUV0())) << "one format per channel list";
    EXPECT_EQ(kPos | kNormal | kUV0, format->GetAvailableMask());
    EXPECT_EQ(1, format->GetStreamCount());

    const uint32_t asked = kPos | kNormal | kColor | kUV1;
    const ChannelInfoArray built = format->BuildChannels(asked, nullptr);
    EXPECT_TRUE(Same(Channel(1, 8, kVertexFormatColor, 4), built.channels[3])) << "colour at 8 of the default stream";
    EXPECT_TRUE(Same(PosNormalUV0().channels[4], built.channels[5])) << "coordinate 1 reads coordinate 0";
    EXPECT_FALSE(built.channels[4].IsValid()) << "not asked for";
    EXPECT_TRUE(NeedsDefaultStream(asked, format->GetAvailableMask()));
    EXPECT_FALSE(NeedsDefaultStream(kUV0, format->GetAvailableMask()));

    // Only coordinate 2 present, coordinate 1 asked for: it cannot read a lower one.
    ChannelInfoArray onlyUV2{};
    onlyUV2.channels[0] = Channel(0, 0, kVertexFormatFloat, 3);
    onlyUV2.channels[6] = Channel(0, 12, kVertexFormatFloat, 2);
    MeshVertexFormat* sparse = MeshVertexFormatManager::GetFormat(onlyUV2);
    EXPECT_TRUE(NeedsDefaultStream(kPos | kUV1, sparse->GetAvailableMask()));
    EXPECT_TRUE(Same(Channel(1, 12, kVertexFormatColor, 4), sparse->BuildChannels(kPos | kUV1, nullptr).channels[5]));
    EXPECT_EQ(kUV0, GetDefaultChannelMask(kPos | kUV1, sparse->GetAvailableMask()));
}

TEST(MeshVertexFormat, MasksThatDifferOnlyInAvailableChannelsShareADeclaration)
{
    RecordingGfxDevice device;
    MeshVertexFormat* format = MeshVertexFormatManager::GetFormat(PosNormalUV0());
    const uint32_t available = format->GetAvailableMask();
    EXPECT_EQ(MeshVertexFormat::GetCacheSlot(kPos | kColor, available),
              MeshVertexFormat::GetCacheSlot(kPos | kNormal | kUV0 | kColor, available));
    EXPECT_NE(MeshVertexFormat::GetCacheSlot(kPos, available), MeshVertexFormat::GetCacheSlot(kPos | kColor, available));
    VertexDeclaration* a = format->GetLayout(device, kPos | kColor, nullptr);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(a, format->GetLayout(device, kPos | kNormal | kUV0 | kColor, nullptr));
}

// Declarations belong to the device that made them: once forgotten, the
// next device makes its own instead of being handed the old one's.
TEST(MeshVertexFormat, ForgottenDeclarationsAreMadeAgainByTheNextDevice)
{
    RecordingGfxDevice first;
    RecordingGfxDevice second;
    MeshVertexFormat* format = MeshVertexFormatManager::GetFormat(PosNormalUV0());
    MeshVertexFormatManager::ForgetDeclarations();
    VertexDeclaration* fromFirst = format->GetLayout(first, kPos, nullptr);
    ASSERT_NE(nullptr, fromFirst);
    EXPECT_EQ(fromFirst, format->GetLayout(second, kPos, nullptr)) << "cached while its device lives";
    MeshVertexFormatManager::ForgetDeclarations();
    VertexDeclaration* fromSecond = format->GetLayout(second, kPos, nullptr);
    ASSERT_NE(nullptr, fromSecond);
    EXPECT_NE(fromFirst, fromSecond);
    MeshVertexFormatManager::ForgetDeclarations();
}

// The 2D renderers' variant: no reuse of a lower texture coordinate, and
// normals and tangents as floats from a second default stream when asked;
// each default stream takes the next free stream when first needed.
TEST(MeshVertexFormat, SeparateDefaultsGiveEachMissingChannelADefaultStream)
{
    constexpr uint32_t kTangent = 4;
    MeshVertexFormat* format = MeshVertexFormatManager::GetFormat(PosNormalUV0());
    const uint32_t asked = kPos | kNormal | kColor | kUV1;
    const ChannelInfoArray plain = format->BuildSeparateDefaultChannels(asked, 1, false);
    EXPECT_TRUE(Same(PosNormalUV0().channels[1], plain.channels[1])) << "present channels keep their place";
    EXPECT_TRUE(Same(Channel(1, 8, kVertexFormatColor, 4), plain.channels[3]));
    EXPECT_TRUE(Same(Channel(1, 12, kVertexFormatColor, 4), plain.channels[5])) << "coordinate 0 is not reused";

    ChannelInfoArray onlyPos{};
    onlyPos.channels[0] = Channel(0, 0, kVertexFormatFloat, 3);
    MeshVertexFormat* bare = MeshVertexFormatManager::GetFormat(onlyPos);
    const uint32_t all = kPos | kNormal | kTangent | kColor | kUV0;
    const ChannelInfoArray split = bare->BuildSeparateDefaultChannels(all, 1, true);
    EXPECT_TRUE(Same(Channel(1, 0, kVertexFormatFloat, 3), split.channels[1])) << "normal first needs stream 1";
    EXPECT_TRUE(Same(Channel(1, 12, kVertexFormatFloat, 4), split.channels[2]));
    EXPECT_TRUE(Same(Channel(2, 8, kVertexFormatColor, 4), split.channels[3]));
    EXPECT_TRUE(Same(Channel(2, 12, kVertexFormatColor, 4), split.channels[4]));
    const ChannelInfoArray crowded = bare->BuildSeparateDefaultChannels(all, 3, true);
    EXPECT_TRUE(Same(Channel(3, 0, kVertexFormatFloat, 3), crowded.channels[1]));
    EXPECT_FALSE(crowded.channels[3].IsValid()) << "no fifth stream";

    RecordingGfxDevice device;
    EXPECT_NE(nullptr, VertexLayoutCache::BuildWithSeparateDefaults(*bare, device, all, 1, true));
    MeshDrawBuffers out;
    out.streamCount = 1;
    AddSeparateDefaultStreams(device, out, 5, all, kPos, true);
    ASSERT_EQ(3, out.streamCount);
    EXPECT_EQ(28u, out.streams[1].stride) << "the float stream, first needed";
    EXPECT_EQ(16u, out.streams[2].stride);
    out.streamCount = 1;
    AddSeparateDefaultStreams(device, out, 5, kPos | kColor | kUV0, kPos, true);
    EXPECT_EQ(2, out.streamCount) << "one stream for every missing channel but normals and tangents";
    out.streamCount = 1;
    AddSeparateDefaultStreams(device, out, 5, kPos, kPos, true);
    EXPECT_EQ(1, out.streamCount);
}

class MeshDrawBuffersTest : public testing::Test
{
protected:
    // Stream s of the mesh holds channel s (position, normal, tangent, colour).
    void SetUp() override
    {
        ChannelInfoArray fourStreams{};
        for (int s = 0; s < 4; ++s)
        {
            fourStreams.channels[s] = Channel(s, 0, kVertexFormatFloat, 3);
            m_Rendering.m_VertexBuffers[s] = Fake(s + 1);
            m_Rendering.m_VertexStrides[s] = 12;
        }
        m_Rendering.m_VertexFormat = MeshVertexFormatManager::GetFormat(fourStreams);
        m_Rendering.m_IndexBuffer = Fake(9);
        m_Mesh.m_VertexData.InitSingleChannel(3, 0, VertexChannelFormatPair{kVertexFormatFloat, 3});
        m_Mesh.m_SubMeshes.resize_initialized(2);
        m_Mesh.m_SubMeshes[1].topology = kPrimitiveQuads;
        m_Mesh.m_SubMeshes[1].firstByte = 100;
        m_Mesh.m_SubMeshes[1].indexCount = 8;
        m_Mesh.m_SubMeshes[1].triangulatedFirstByte = 200;
        m_Mesh.m_SubMeshes[1].triangulatedIndexCount = 12;
        m_Node.meshData = &m_Mesh;
        m_Node.renderingData = &m_Rendering;
    }
    static GfxBuffer* Fake(uintptr_t n) { return reinterpret_cast<GfxBuffer*>(n * 64); }

    RecordingGfxDevice m_Device;
    SharedMeshData m_Mesh{kMemTempAlloc};
    SharedMeshRenderingData m_Rendering{kMemTempAlloc};
    MeshNodeData m_Node;
};

TEST_F(MeshDrawBuffersTest, ExtraStreamNeedsAFreeStreamSlot)
{
    MeshDrawBuffers out;
    ASSERT_TRUE(MeshDrawBuffers::Build(out, m_Device, m_Mesh, nullptr, m_Rendering, nullptr, 0xF, Fake(7), 1));
    EXPECT_EQ(4, out.streamCount) << "the mesh already uses four streams";
    EXPECT_EQ(Fake(4), out.streams[3].buffer);

    // Asking for position only leaves room: the extra stream follows stream 0.
    ASSERT_TRUE(MeshDrawBuffers::Build(out, m_Device, m_Mesh, nullptr, m_Rendering, nullptr, kPos, Fake(7), 0));
    EXPECT_EQ(2, out.streamCount);
    EXPECT_EQ(Fake(7), out.streams[1].buffer);
    EXPECT_EQ(12u, out.streams[1].stride);
    EXPECT_EQ(Fake(9), out.indexBuffer);
    EXPECT_NE(nullptr, out.declaration);
}

TEST_F(MeshDrawBuffersTest, AdditionalMeshWithoutStreamsIsIgnored)
{
    SharedMeshData extraMesh(kMemTempAlloc);
    SharedMeshRenderingData extra(kMemTempAlloc);
    extra.m_VertexFormat = MeshVertexFormatManager::GetFormat(PosNormalUV0());
    MeshDrawBuffers with, without;
    MeshDrawBuffers::Build(with, m_Device, m_Mesh, &extraMesh, m_Rendering, &extra, kPos, nullptr, 0);
    MeshDrawBuffers::Build(without, m_Device, m_Mesh, nullptr, m_Rendering, nullptr, kPos, nullptr, 0);
    EXPECT_EQ(without.streamCount, with.streamCount);
    EXPECT_EQ(without.declaration, with.declaration);
}

TEST_F(MeshDrawBuffersTest, SubMeshRangeClampsAndTriangulatesQuadsWithoutTessellation)
{
    MeshDrawBuffers out;
    DrawBuffersRange range;
    m_Node.stream0Replacement = Fake(5);
    ASSERT_TRUE(MeshDrawBuffers::BuildForSubMesh(out, range, m_Device, m_Node, kPos, 7, 0));
    EXPECT_EQ(kPrimitiveTriangles, range.topology) << "the last submesh, a quad one, as triangles";
    EXPECT_EQ(200u, range.firstIndexByte);
    EXPECT_EQ(12u, range.indexCount);
    EXPECT_EQ(Fake(5), out.streams[0].buffer) << "skinned vertices replace stream 0";

    m_Mesh.m_VertexData.InitSingleChannel(0, 0, VertexChannelFormatPair{kVertexFormatFloat, 3});
    EXPECT_FALSE(MeshDrawBuffers::BuildForSubMesh(out, range, m_Device, m_Node, kPos, 0, 0)) << "no vertices";
}
} // namespace
