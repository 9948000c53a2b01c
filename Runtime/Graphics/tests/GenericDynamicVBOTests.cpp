// The generic dynamic vertex buffer over a recording device: chunk placement
// in both buffer modes, quad conversion, frame stamps, draw ranges and sizes
// that do not fit 32 bits.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/GenericDynamicVBO.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
// Keeps the draw ranges and where each buffer's bytes live.
class RangeDevice : public RecordingGfxDevice
{
public:
    void* BeginBufferWrite(GfxBuffer* buffer, uint64_t offset, uint64_t size) override
    {
        void* p = RecordingGfxDevice::BeginBufferWrite(buffer, offset, size);
        if (p != nullptr)
            bytes[buffer] = static_cast<uint8_t*>(p) - offset;
        return p;
    }
    void DeleteBuffer(GfxBuffer* buffer) override
    {
        bytes.erase(buffer);
        RecordingGfxDevice::DeleteBuffer(buffer);
    }
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexStride, const VertexStreamSource* vertexStreams,
                     int streamCount, const DrawBuffersRange* ranges, int rangeCount,
                     VertexDeclaration* vertexDecl) override
    {
        drawnIndexBuffer = indexBuffer;
        drawnStream = vertexStreams[0];
        drawn.assign(ranges, ranges + rangeCount);
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexStride, vertexStreams, streamCount, ranges, rangeCount,
                                        vertexDecl);
    }
    const uint16_t* Indices(GfxBuffer* buffer, uint32_t byteOffset)
    {
        return reinterpret_cast<const uint16_t*>(bytes.at(buffer) + byteOffset);
    }

    std::map<GfxBuffer*, uint8_t*> bytes;
    std::vector<DrawBuffersRange> drawn;
    GfxBuffer* drawnIndexBuffer = nullptr;
    VertexStreamSource drawnStream;
};

class GenericDynamicVBOTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_NativeQuads = GetGraphicsCaps().hasNativeQuads;
        GetGraphicsCaps().hasNativeQuads = false;
        NextFrame();
    }
    void TearDown() override { GetGraphicsCaps().hasNativeQuads = m_NativeQuads; }
    // The player's frame start and the device's, as one frame step makes them.
    static void NextFrame(DynamicVBO* vbo = nullptr)
    {
        const uint32_t frame = NextDynamicVBOFrame();
        if (vbo != nullptr)
            vbo->OnFrameEnd(frame);
    }

    RangeDevice m_Device;
    bool m_NativeQuads = false;
};

TEST_F(GenericDynamicVBOTest, QuadChunksBecomeTwoTrianglesPerQuad)
{
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 8, 0, 0, kPrimitiveQuads, &chunk));
    ASSERT_NE(chunk.vertexData, nullptr);
    vbo.ReleaseChunk(chunk, 8, 0);
    const DynamicVBOChunkRecord& record = *vbo.GetChunkRecord(chunk, false);
    EXPECT_EQ(record.topology, int32_t(kPrimitiveTriangles));
    ASSERT_EQ(record.indexCount, 12u);
    ASSERT_NE(record.indexBuffer, nullptr);
    const std::vector<uint16_t> expected = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
    const uint16_t* indices = m_Device.Indices(record.indexBuffer, record.indexByteOffset);
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 12), expected);
    vbo.DrawChunk(chunk, nullptr, 8, 0);
    ASSERT_EQ(m_Device.drawn.size(), 1u);
    EXPECT_EQ(m_Device.drawn[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(m_Device.drawn[0].indexCount, 12u);
    EXPECT_EQ(m_Device.drawnIndexBuffer, record.indexBuffer);

    // Indexed quads take their corners from the caller's indices.
    DynamicVBOChunkHandle indexed;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 2, 4, kPrimitiveQuads, &indexed));
    const uint16_t corners[4] = {3, 2, 1, 0};
    std::memcpy(indexed.indexData, corners, sizeof(corners));
    vbo.ReleaseChunk(indexed, 4, 4);
    const DynamicVBOChunkRecord& second = *vbo.GetChunkRecord(indexed, false);
    const uint16_t* converted = m_Device.Indices(second.indexBuffer, second.indexByteOffset);
    EXPECT_EQ(std::vector<uint16_t>(converted, converted + 6), (std::vector<uint16_t>{3, 2, 1, 3, 1, 0}));

    // Quads need 16-bit indices.
    DynamicVBOChunkHandle wide;
    EXPECT_FALSE(vbo.GetChunk(12, 4, 4, 4, kPrimitiveQuads, &wide));
    EXPECT_FALSE(vbo.LastRequestSucceeded());
    EXPECT_EQ(wide.vertexData, nullptr);
    EXPECT_EQ(wide.indexData, nullptr);
}

TEST_F(GenericDynamicVBOTest, HandlesOfAnEarlierFrameAreReplacedAndDrawNothing)
{
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(8, 3, 0, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    const DynamicVBOChunkHandle old = chunk;
    EXPECT_TRUE(vbo.IsChunkHandleValid(old));
    NextFrame(&vbo);
    EXPECT_FALSE(vbo.IsChunkHandleValid(old));
    vbo.DrawChunk(old, nullptr, 3, 0);
    EXPECT_TRUE(m_Device.drawn.empty());
    ASSERT_TRUE(vbo.GetChunk(8, 3, 0, 0, kPrimitiveTriangles, &chunk));
    EXPECT_NE(chunk.frameStamp, old.frameStamp);
    EXPECT_EQ(chunk.chunkIndex, 0);
    EXPECT_EQ(chunk.frameStamp & 0x80000000u, 0u);
}

TEST_F(GenericDynamicVBOTest, SharedBuffersAlignToTheStrideAndMoveOnWhenFull)
{
    GenericDynamicVBO vbo(m_Device, 2, 64, 64);
    struct Step
    {
        uint32_t stride, vertices;
        size_t slot;
        uint32_t offset;
    } steps[] = {
        {12, 3, 0, 0},  // 36 bytes
        {8, 1, 0, 40},  // 36 rounds up to 40
        {8, 2, 1, 0},   // 48 + 16 ends exactly at 64: the next buffer
        {16, 5, 2, 0},  // 80 bytes: a buffer of 128
    };
    for (const Step& s : steps)
    {
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(s.stride, s.vertices, 0, 0, kPrimitiveTriangles, &chunk));
        vbo.ReleaseChunk(chunk, s.vertices, 0);
        const DynamicVBOChunkRecord& record = *vbo.GetChunkRecord(chunk, false);
        ASSERT_LT(s.slot, vbo.VertexBufferCount());
        EXPECT_EQ(record.vertexBuffer, vbo.VertexBuffer(s.slot)) << s.stride << "x" << s.vertices;
        EXPECT_EQ(record.vertexByteOffset, s.offset) << s.stride << "x" << s.vertices;
    }
    EXPECT_EQ(vbo.VertexBuffer(2)->GetSize(), 128u);
    // The next frame starts again at the first buffer.
    NextFrame(&vbo);
    const size_t created = m_Device.Count("CreateBuffer");
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(4, 4, 0, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 4, 0);
    EXPECT_EQ(vbo.GetChunkRecord(chunk, false)->vertexBuffer, vbo.VertexBuffer(0));
    EXPECT_EQ(m_Device.Count("CreateBuffer"), created);
}

TEST_F(GenericDynamicVBOTest, ExactBuffersAreRemadeForAnotherSize)
{
    GenericDynamicVBO vbo(m_Device, 1, 0, 0);
    for (int i = 0; i < 2; ++i)
    {
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(16, 4, 0, 0, kPrimitiveTriangles, &chunk));
        vbo.ReleaseChunk(chunk, 4, 0);
    }
    NextFrame(&vbo);
    m_Device.ClearEvents();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 2, 0, 0, kPrimitiveTriangles, &chunk));
    ASSERT_EQ(m_Device.Count("DeleteBuffer"), 1u);
    EXPECT_EQ(m_Device.Events("DeleteBuffer")[0].args[0], 64);
    ASSERT_EQ(m_Device.Count("CreateBuffer"), 1u);
    EXPECT_EQ(m_Device.Events("CreateBuffer")[0].args, (std::vector<int64_t>{32, kGfxBufferTargetVertex, 1, 0}));
}

TEST_F(GenericDynamicVBOTest, DrawRangesFindTheirBaseVertex)
{
    GenericDynamicVBO vbo(m_Device, 2, 1024, 1024);
    DynamicVBOChunkHandle first;
    ASSERT_TRUE(vbo.GetChunk(4, 24, 0, 6, kPrimitiveTriangles, &first));
    vbo.ReleaseChunk(first, 24, 6);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 8, 0, 12, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 8, 12);
    const DynamicVBOChunkRecord& record = *vbo.GetChunkRecord(chunk, false);
    ASSERT_EQ(record.vertexByteOffset, 96u);
    ASSERT_EQ(record.indexByteOffset, 12u);
    DynamicVBODrawRange ranges[2];
    ranges[0] = {24, 4, 4, 2, 0, 6}; // (23 + 96 + 4) / 24 = 5
    ranges[1] = {24, 48, 2, 2, 12, 6};
    vbo.DrawChunkRanges(chunk, nullptr, ranges, 2);
    ASSERT_EQ(m_Device.drawn.size(), 2u);
    EXPECT_EQ(m_Device.drawn[0].baseVertex, 5u);
    EXPECT_EQ(m_Device.drawn[0].firstIndexByte, 12u);
    EXPECT_EQ(m_Device.drawn[1].baseVertex, 6u);
    EXPECT_EQ(m_Device.drawn[1].firstIndexByte, 24u);
    EXPECT_EQ(m_Device.drawn[1].indexCount, 6u);
    EXPECT_EQ(m_Device.drawnStream.buffer, record.vertexBuffer);
    EXPECT_EQ(m_Device.drawnStream.stride, 24u);
    EXPECT_EQ(m_Device.drawnIndexBuffer, record.indexBuffer);

    // Without ranges the whole chunk; a chunk without indices starts at a
    // first vertex instead.
    DynamicVBOChunkHandle plain;
    ASSERT_TRUE(vbo.GetChunk(24, 3, 0, 0, kPrimitiveTriangles, &plain));
    vbo.ReleaseChunk(plain, 3, 0);
    vbo.DrawChunkRanges(plain, nullptr, nullptr, 0);
    ASSERT_EQ(m_Device.drawn.size(), 1u);
    EXPECT_EQ(m_Device.drawn[0].firstVertex, 12u); // (96 + 192) / 24
    EXPECT_EQ(m_Device.drawn[0].vertexCount, 3u);
    EXPECT_EQ(m_Device.drawnIndexBuffer, nullptr);
}

TEST_F(GenericDynamicVBOTest, SizesBeyond32BitsAndOvercommitsAreRefused)
{
    GenericDynamicVBO vbo(m_Device, 2, 0, 0);
    LogCapture log;
    struct Case
    {
        uint32_t stride, vertices, indexStride, indices;
    } cases[] = {
        {65536, 65537, 0, 0},      // 2^32 + 65536 bytes: 65536 in 32 bits
        {12, 3, 4, 0x40000001u},   // index bytes past 32 bits
        {0x80000000u, 2, 0, 0},    // exactly 2^32
    };
    for (const Case& c : cases)
    {
        DynamicVBOChunkHandle chunk;
        EXPECT_FALSE(vbo.GetChunk(c.stride, c.vertices, c.indexStride, c.indices, kPrimitiveTriangles, &chunk));
        EXPECT_EQ(chunk.vertexData, nullptr);
        EXPECT_EQ(chunk.indexData, nullptr);
        vbo.DrawChunk(chunk, nullptr, c.vertices, c.indices);
    }
    EXPECT_TRUE(m_Device.drawn.empty());
    // Only the 36-byte vertex part of the second case got a buffer.
    for (const RecordingGfxDevice::Event& e : m_Device.Events("CreateBuffer"))
        EXPECT_LE(e.args[0], 64);

    // A commit larger than the chunk keeps to the chunk.
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(16, 2, 0, 3, kPrimitiveTriangles, &chunk));
    m_Device.ClearEvents();
    vbo.ReleaseChunk(chunk, 5, 9);
    EXPECT_EQ(log.Count("DynamicVBO: committed 5 vertices and 9 indices into a chunk of 2 and 3"), 1u);
    const std::vector<RecordingGfxDevice::Event> ends = m_Device.Events("EndBufferWrite");
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].args[0], 32);
    EXPECT_EQ(ends[1].args[0], 6);
}
} // namespace
