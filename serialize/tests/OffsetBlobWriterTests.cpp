#include <gtest/gtest.h>

#include <cstring>

#include "serialize/OffsetBlobWriter.h"
#include "serialize/TransferUtility.h"

namespace
{
int64_t Int64At(const dynamic_array<uint8_t>& block, size_t at)
{
    int64_t v;
    std::memcpy(&v, block.data() + at, sizeof(v));
    return v;
}

// In memory a plain pointer; in the block the offset from the field to the
// pointee, 0 for null.
template<class T>
struct TestOffsetPtr
{
    T* ptr = nullptr;
    static const char* GetTypeString() { return "OffsetPtr"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        OffsetPtrInfo info;
        transfer.WriteOffsetPtr(ptr != nullptr, &info, alignof(T));
        if (ptr != nullptr)
        {
            transfer.Transfer(*ptr, "data");
            transfer.FinishOffsetPtr(info, sizeof(T));
        }
    }
};

// An offset pointer to `count` values, placed as one structure.
template<class T>
struct TestOffsetArray
{
    T* ptr;
    uint32_t count;
    static const char* GetTypeString() { return "OffsetArray"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        OffsetPtrInfo info;
        transfer.WriteOffsetPtr(count != 0, &info, alignof(T));
        if (count == 0)
            return;
        transfer.Push(count * sizeof(T), ptr, alignof(T));
        for (uint32_t i = 0; i < count; ++i)
            transfer.Transfer(ptr[i], "data");
        transfer.Pop();
        transfer.FinishOffsetPtr(info, sizeof(T));
    }
};

struct Vec4
{
    DECLARE_SERIALIZE(Vec4)
    alignas(16) float v[4] = {};
};
template<class TransferFunction>
void Vec4::Transfer(TransferFunction& transfer)
{
    for (float& f : v)
        TRANSFER(f);
}

struct Node
{
    DECLARE_SERIALIZE(Node)
    int32_t id = 0;
    uint32_t valueCount = 0;
    float* values = nullptr;
    TestOffsetPtr<Node> next;
    TestOffsetPtr<Vec4> tint;
};
template<class TransferFunction>
void Node::Transfer(TransferFunction& transfer)
{
    TRANSFER(id);
    TRANSFER(valueCount);
    TestOffsetArray<float> array{values, valueCount};
    transfer.Transfer(array, "values");
    TRANSFER(next);
    TRANSFER(tint);
}

// Node as the block holds it.
struct NodeBlob
{
    int32_t id;
    uint32_t valueCount;
    int64_t values;
    int64_t next;
    int64_t tint;
};
static_assert(sizeof(NodeBlob) == sizeof(Node));

template<class T>
const T* Resolve(const int64_t& field)
{
    return field == 0 ? nullptr : reinterpret_cast<const T*>(reinterpret_cast<const char*>(&field) + field);
}
} // namespace

TEST(OffsetBlobWriter, RootStructureStartsTheBlock)
{
    dynamic_array<uint8_t> block;
    OffsetBlobWriter writer(block);
    EXPECT_TRUE(writer.AllocateNext());
    writer.Push(12, nullptr, 4);
    EXPECT_FALSE(writer.AllocateNext());
    EXPECT_EQ(block.size(), 12u);
    EXPECT_EQ(writer.Innermost().offset, 0);
    EXPECT_TRUE(writer.HasWideOffsets());
}

TEST(OffsetBlobWriter, ValuesAlignToTheirWidth)
{
    dynamic_array<uint8_t> block;
    OffsetBlobWriter writer(block);
    writer.Push(24, nullptr, 8);
    int32_t a = 1, b = 2;
    int64_t c = 3;
    uint8_t d = 4;
    int32_t e = 5;
    writer.TransferBasicData(a);
    writer.TransferBasicData(b);
    EXPECT_EQ(writer.Innermost().cursor, 8);
    writer.TransferBasicData(c);
    EXPECT_EQ(Int64At(block, 8), 3);
    writer.TransferBasicData(d);
    writer.TransferBasicData(e); // position 17 rounds up to 20
    EXPECT_EQ(writer.Innermost().cursor, 24);
    EXPECT_EQ(block[16], 4);
    EXPECT_EQ(block[20], 5);
}

TEST(OffsetBlobWriter, OffsetPointerLeadsToTheAlignedEndOfTheBlock)
{
    dynamic_array<uint8_t> block;
    OffsetBlobWriter writer(block);
    writer.Push(20, nullptr, 4);
    int32_t a = 7, b = 8;
    writer.TransferBasicData(a);
    writer.TransferBasicData(b);
    OffsetPtrInfo info;
    writer.WriteOffsetPtr(true, &info, 8);
    EXPECT_EQ(Int64At(block, 8), 16);
    EXPECT_EQ(info.field, 8);
    EXPECT_EQ(info.target, 24);
    EXPECT_EQ(info.blockSize, 20);
    EXPECT_TRUE(writer.AllocateNext());

    double pointee = 1.5;
    writer.Transfer(pointee, "data");
    writer.FinishOffsetPtr(info, sizeof(double));
    ASSERT_EQ(block.size(), 32u);
    for (size_t i = 20; i < 24; ++i)
        EXPECT_EQ(block[i], 0) << i;
    double back;
    std::memcpy(&back, block.data() + 24, sizeof(back));
    EXPECT_EQ(back, 1.5);
    EXPECT_EQ(writer.Depth(), 1u);
}

TEST(OffsetBlobWriter, NullPointerStoresZeroAndTheNextStructureStaysInPlace)
{
    dynamic_array<uint8_t> block;
    OffsetBlobWriter writer(block);
    writer.Push(32, nullptr, 16);
    OffsetPtrInfo info;
    writer.WriteOffsetPtr(false, &info, 16);
    EXPECT_EQ(Int64At(block, 0), 0);
    EXPECT_EQ(info.field, 0xFFFFF);
    EXPECT_EQ(info.target, 0xFFFFF);
    EXPECT_FALSE(writer.AllocateNext());

    Vec4 inPlace;
    inPlace.v[0] = 9.0f;
    writer.Transfer(inPlace, "data");
    EXPECT_EQ(block.size(), 32u);
    EXPECT_EQ(writer.Innermost().cursor, 32);
    float first;
    std::memcpy(&first, block.data() + 16, sizeof(first));
    EXPECT_EQ(first, 9.0f);
}

TEST(OffsetBlobWriter, BlockOfLinkedStructuresReadsBackAfterACopy)
{
    float values[3] = {1.0f, 2.0f, 3.0f};
    Vec4 tint;
    tint.v[3] = 0.5f;
    Node second;
    second.id = 2;
    Node first;
    first.id = 1;
    first.valueCount = 3;
    first.values = values;
    first.next.ptr = &second;
    first.tint.ptr = &tint;

    dynamic_array<uint8_t> block;
    {
        OffsetBlobWriter writer(block);
        writer.Transfer(first, "root");
        EXPECT_EQ(writer.Depth(), 0u);
    }

    // The block is position independent: read it from another address.
    dynamic_array<uint8_t, 16> copy(block.size() + 16, 0);
    std::memcpy(copy.data() + 16, block.data(), block.size());
    const char* base = reinterpret_cast<const char*>(copy.data() + 16);
    const NodeBlob* root = reinterpret_cast<const NodeBlob*>(base);
    EXPECT_EQ(root->id, 1);
    ASSERT_EQ(root->valueCount, 3u);
    const float* readValues = Resolve<float>(root->values);
    ASSERT_NE(readValues, nullptr);
    EXPECT_EQ(readValues[0], 1.0f);
    EXPECT_EQ(readValues[2], 3.0f);

    const float* readTint = Resolve<float>(root->tint);
    ASSERT_NE(readTint, nullptr);
    EXPECT_EQ((reinterpret_cast<const char*>(readTint) - base) % 16, 0);
    EXPECT_EQ(readTint[3], 0.5f);

    const NodeBlob* next = Resolve<NodeBlob>(root->next);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->id, 2);
    EXPECT_EQ(next->values, 0);
    EXPECT_EQ(next->next, 0);
    EXPECT_EQ(next->tint, 0);
    // Every structure lies inside the block.
    EXPECT_LE(reinterpret_cast<const char*>(next + 1), base + block.size());
}
