#include "Runtime/GfxDevice/opengles/tests/GLESTestContext.h"

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/opengles/BufferManagerGLES.h"
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"

namespace
{
class BufferPool : public GLESTestContext
{
protected:
    void SetUp() override
    {
        GLESTestContext::SetUp();
        Reset();
    }
    void TearDown() override
    {
        DestroyBufferManager();
        GLESTestContext::TearDown();
    }
    // A free store of the size, never used by the GPU.
    DataBufferGLES* FreeStore(uint64_t size, uint32_t usage)
    {
        DataBufferGLES* store = pool.Acquire(size, usage, false);
        store->useFrame = 0;
        pool.Release(store);
        return store;
    }
    BufferManagerGLES& pool = GetBufferManager();
};

TEST_F(BufferPool, ReusesFreeStoresOfSimilarSize)
{
    struct Row
    {
        uint64_t freeSize;
        uint32_t usage;
        uint64_t request;
        bool reused;
    };
    static const Row kRows[] = {
        {150, 1, 100, true},  // up to 1.5 x the request
        {151, 1, 100, false},
        {64, 1, 10, true},    // small requests take anything up to the minimum store
        {64, 9, 10, false},   // compute buffers only take their exact size
        {10, 9, 10, true},
        {200, 4, 100, false}, // a bigger store of another usage is never taken
    };
    for (const Row& row : kRows)
    {
        SCOPED_TRACE(testing::Message() << row.freeSize << " for " << row.request << " usage " << row.usage);
        DataBufferGLES* free = FreeStore(row.freeSize, row.usage);
        DataBufferGLES* got = pool.Acquire(row.request, row.usage == 4 ? 1 : row.usage, false);
        EXPECT_EQ(got == free, row.reused);
        got->Release();
        pool.ReleaseAll();
    }
    // New stores are at least the minimum size, except compute buffers.
    DataBufferGLES* small = pool.Acquire(10, 1, false);
    EXPECT_EQ(small->size, 64u);
    small->Release();
}

TEST_F(BufferPool, InFlightStoresWaitForTheGPU)
{
    GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    caps.hasFenceSync = false;
    DataBufferGLES* store = pool.Acquire(256, 1, false);
    store->MarkUsed();
    store->Release();
    EXPECT_EQ(pool.InFlightCount(), 1u);
    for (int frame = 0; frame < 3; ++frame)
        pool.NextFrame();
    EXPECT_EQ(pool.InFlightCount(), 1u);
    pool.NextFrame();
    EXPECT_EQ(pool.InFlightCount(), 0u);
    EXPECT_EQ(pool.FreeCount(1), 1u);
    caps.hasFenceSync = true;

    // With fences a finished frame frees it as soon as the fence signals.
    DataBufferGLES* fenced = pool.Acquire(256, 2, false);
    fenced->Upload(0, 256, nullptr);
    fenced->MarkUsed();
    fenced->Release();
    pool.NextFrame();
    glFinish();
    pool.NextFrame();
    EXPECT_EQ(pool.FreeCount(2), 1u);
}

TEST_F(BufferPool, PurgeDeletesOldFreeStoresLargeOnesSooner)
{
    GraphicsCapsGLES& caps = *GraphicsCapsGLES::s_Current;
    caps.hasFenceSync = false;
    pool.frame = 1;
    pool.lastCompleted = 1;
    DataBufferGLES* large = FreeStore(600000, 0);
    DataBufferGLES* small = FreeStore(1000, 1);
    large->useFrame = small->useFrame = 1;
    while (pool.frame < 10)
        pool.NextFrame(); // purge at frame 10: the large store is 9 frames old
    EXPECT_EQ(pool.FreeCount(0), 0u);
    EXPECT_EQ(pool.FreeCount(1), 1u);
    while (pool.frame < 60)
        pool.NextFrame(); // 59 frames old
    EXPECT_EQ(pool.FreeCount(1), 0u);
    caps.hasFenceSync = true;
}

TEST_F(BufferPool, UploadOfTheWholeStoreAllocatesWithTheData)
{
    DataBufferGLES* store = pool.Acquire(64, 1, false);
    ASSERT_EQ(store->name, 0u);
    std::vector<uint8_t> bytes(64);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 3);
    store->Upload(0, 64, bytes.data());
    EXPECT_TRUE(store->allocated);
    // Read it back through a mapping made for reading only.
    const uint32_t writeFrame = store->writeFrame;
    pool.frame += 1;
    const uint8_t* mapped = static_cast<const uint8_t*>(store->Map(0, 64, GL_MAP_READ_BIT));
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(memcmp(mapped, bytes.data(), 64), 0);
    store->Unmap();
    EXPECT_EQ(store->writeFrame, writeFrame);
    // A write inside a never-allocated store allocates the whole size first.
    DataBufferGLES* partial = pool.Acquire(128, 1, false);
    partial->Upload(16, 4, bytes.data());
    EXPECT_TRUE(partial->allocated);
    EXPECT_EQ(partial->size, 128u);
    store->Release();
    partial->Release();
}

TEST_F(BufferPool, ConstantBuffersUploadOnlyChangesAndStayInBounds)
{
    ConstantBufferSetGLES set;
    const float values[4] = {1, 2, 3, 4};
    // The data given is longer than the buffer: only 8 bytes are kept.
    const int index = set.FindOrCreate(ConstantBufferSetGLES::MakeKey(8, 77), values, sizeof(values));
    ConstantBufferGLES* buffer = set.Get(index);
    EXPECT_EQ(memcmp(buffer->data, values, 8), 0);
    set.SetBinding(index, 2);
    set.Upload(2, false);
    EXPECT_FALSE(buffer->dirty);
    EXPECT_EQ(api.bufferBindings[kGLUniformBindingFirst + 2], buffer->store->name);
    // Equal bytes leave it clean.
    set.Write(index, 4, &values[1], 4);
    EXPECT_FALSE(buffer->dirty);
    // A write past the end is refused instead of corrupting memory.
    set.Write(index, 4, values, 8);
    set.Write(index, 0xFFFFFFF0u, values, 16);
    EXPECT_FALSE(buffer->dirty);
    set.Write(index, 0, &values[2], 4);
    EXPECT_TRUE(buffer->dirty);
    EXPECT_EQ(set.Find(ConstantBufferSetGLES::MakeKey(8, 78)), -1);
    set.Clear();
    EXPECT_EQ(set.Count(), 0u);
}
} // namespace
