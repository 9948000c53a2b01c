#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogCapture.h"
#include "serialize/ConversionRegistry.h"
#include "serialize/SerializedFieldRenames.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "serialize/tests/TransferTestObjects.h"

namespace
{
// The test class in another layout: fields reordered, one renamed, three
// stored under other types, one new, one gone (m_Others).
struct TestDataV2
{
    static const char* GetTypeString() { return "TestDataV2"; }
    dynamic_array<core::string> m_Tags;
    core::string m_Name;
    float m_Int = 0.0f;       // stored as int
    bool m_Enabled = false;   // stored as m_Flag
    double m_Float = 0.0;     // stored as float
    dynamic_array<int16_t> m_Values; // elements stored as int
    Limits m_Limits;
    dynamic_array<Limits> m_Ranges;
    TestRef m_Target;
    int m_Missing = 7;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Tags);
        TRANSFER(m_Name);
        TRANSFER(m_Int);
        TRANSFER(m_Enabled);
        transfer.Align();
        TRANSFER(m_Float);
        TRANSFER(m_Values);
        TRANSFER(m_Limits);
        TRANSFER(m_Ranges);
        TRANSFER(m_Target);
        TRANSFER(m_Missing);
    }
};

template<class T>
struct Holder
{
    T value;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
    }
};

// Writes `stored` as a one-field record and reads it back as R.
template<class S, class R>
R Convert(S stored, R initial, uint32_t options = 0)
{
    Holder<S> from{stored};
    TypeTree tree;
    MakeTypeTree(from, "Holder", tree);
    dynamic_array<uint8_t> bytes = WriteStream(from);
    Holder<R> to{initial};
    EXPECT_TRUE(SafeRead(to, "Holder", tree, bytes, options));
    return to.value;
}

// What class code holding a class-type field does: the stored identifier
// goes through the converter the reader offers.
template<class S>
const TypeRecord* ConvertToType(S stored, const TypeRecord* initial)
{
    Holder<S> from{stored};
    TypeTree tree;
    MakeTypeTree(from, "Holder", tree);
    dynamic_array<uint8_t> bytes = WriteStream(from);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Begin(tree, 0, bytes.size(), 0, kMemTempAlloc).InitRead(cache, 0, bytes.size());
    const TypeRecord* type = initial;
    transfer.BeginField("Base", "Holder", nullptr, SafeReadTransfer::kIgnoreTypeName);
    SafeReadConverter converter;
    if (transfer.BeginField("value", COMMON_STRING(Type_ptr), &converter, 0) == SafeReadTransfer::kFieldConverted)
    {
        EXPECT_NE(converter, nullptr);
        if (converter != nullptr)
            converter(&type, transfer);
        transfer.EndField();
    }
    transfer.EndField();
    transfer.GetReader().EndRead();
    return type;
}

struct AfterOnly
{
    int after = -1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(after);
    }
};

// The big-endian test's layout: every width, an array, a string, and two
// fields whose running types (H, I) may differ from the stored ones.
template<class H, class I>
struct BigEndianRecord
{
    int32_t a = 0;
    int16_t b = 0;
    uint8_t c = 0;
    bool d = false;
    float e = 0;
    int64_t f = 0;
    dynamic_array<int32_t> g;
    core::string s;
    H h = 0;
    I i = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        TRANSFER(c);
        TRANSFER(d);
        transfer.Align();
        TRANSFER(e);
        TRANSFER(f);
        TRANSFER(g);
        TRANSFER(s);
        TRANSFER(h);
        TRANSFER(i);
    }
};

struct Versioned
{
    int value = 0;
    bool storedWasOne = false;
    bool current = true;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        TRANSFER(value);
        storedWasOne = transfer.IsStoredVersion(1) && transfer.IsStoredVersionAtMost(2);
        current = transfer.IsCurrentVersion();
    }
};

struct ABC
{
    int a = 0, b = 0, c = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        TRANSFER(c);
    }
};

struct CA
{
    int a = 0, c = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(c);
        TRANSFER(a);
    }
};

struct Renamed
{
    int first = 0, third = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(third);
    }
};

struct Blob
{
    uint32_t length = 99;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferTypelessDataHeader("m_Blob", length);
    }
};

void PutBigEndian(dynamic_array<uint8_t>& bytes, uint64_t value, int width)
{
    for (int i = width - 1; i >= 0; --i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

class SafeReadTransferTest : public testing::Test
{
protected:
    static void SetUpTestSuite() { RegisterConversions(); }
};
} // namespace

TEST_F(SafeReadTransferTest, SameLayoutReadsEveryField)
{
    TestData written = MakeFilledTestData();
    TypeTree tree;
    MakeTypeTree(written, "TestData", tree);
    dynamic_array<uint8_t> bytes = WriteStream(written);
    TestData read;
    EXPECT_TRUE(SafeRead(read, "TestData", tree, bytes));
    EXPECT_TRUE(read == written);
}

TEST_F(SafeReadTransferTest, OtherLayoutReadsWithConversionsAndRenames)
{
    SerializedFieldRenames::Add("TestDataV2", "m_Flag", "m_Enabled");
    TestData written = MakeFilledTestData();
    TypeTree tree;
    MakeTypeTree(written, "TestData", tree);
    dynamic_array<uint8_t> bytes = WriteStream(written);

    TestDataV2 read;
    LogCapture log;
    EXPECT_TRUE(SafeRead(read, "TestDataV2", tree, bytes));
    EXPECT_EQ(log.Count(), 0u);
    EXPECT_TRUE(SameElements(read.m_Tags, written.m_Tags));
    EXPECT_EQ(read.m_Name, written.m_Name);
    EXPECT_EQ(read.m_Int, -123456.0f);
    EXPECT_TRUE(read.m_Enabled);
    EXPECT_EQ(read.m_Float, 2.5);
    ASSERT_EQ(read.m_Values.size(), 4u);
    EXPECT_EQ(read.m_Values[1], -2);
    EXPECT_EQ(read.m_Values[3], -1); // 0x7fffffff cut to 16 bits
    EXPECT_TRUE(read.m_Limits == written.m_Limits);
    EXPECT_TRUE(SameElements(read.m_Ranges, written.m_Ranges));
    EXPECT_EQ(read.m_Target.instanceID, 42);
    EXPECT_EQ(read.m_Missing, 7);
}

TEST_F(SafeReadTransferTest, LocalRenamesApplyToTheirTypeOnly)
{
    ABC written{1, 2, 3};
    TypeTree tree;
    MakeTypeTree(written, "ABC", tree);
    dynamic_array<uint8_t> bytes = WriteStream(written);

    SerializedFieldRenames local;
    local.Insert("Renamed", "a", "first");
    local.Insert("Renamed", "c", "third");
    local.Insert("Other", "b", "third");
    Renamed read;
    EXPECT_TRUE(SafeRead(read, "Renamed", tree, bytes, 0, &local));
    EXPECT_EQ(read.first, 1);
    EXPECT_EQ(read.third, 3);

    Renamed unnamed;
    EXPECT_TRUE(SafeRead(unnamed, "Renamed", tree, bytes));
    EXPECT_EQ(unnamed.first, 0);
}

TEST_F(SafeReadTransferTest, FieldsAskedOutOfStoredOrder)
{
    ABC written{10, 20, 30};
    TypeTree tree;
    MakeTypeTree(written, "ABC", tree);
    dynamic_array<uint8_t> bytes = WriteStream(written);
    CA read;
    EXPECT_TRUE(SafeRead(read, "CA", tree, bytes));
    EXPECT_EQ(read.c, 30);
    EXPECT_EQ(read.a, 10);
}

TEST_F(SafeReadTransferTest, BigEndianDataIsSwapped)
{
    BigEndianRecord<uint16_t, int32_t> layout;
    TypeTree tree;
    MakeTypeTree(layout, "BigEndian", tree);

    dynamic_array<uint8_t> bytes;
    PutBigEndian(bytes, 0x01020304, 4);
    PutBigEndian(bytes, 0xFFFE, 2);
    PutBigEndian(bytes, 0xAB, 1);
    PutBigEndian(bytes, 1, 1);
    PutBigEndian(bytes, 0x3FC00000, 4); // 1.5f
    PutBigEndian(bytes, 0x0102030405060708ull, 8);
    PutBigEndian(bytes, 2, 4);
    PutBigEndian(bytes, 10, 4);
    PutBigEndian(bytes, 0xFFFFFFFF, 4);
    PutBigEndian(bytes, 3, 4);
    bytes.push_back('h');
    bytes.push_back('e');
    bytes.push_back('y');
    bytes.push_back(0);
    PutBigEndian(bytes, 0x1234, 2);
    PutBigEndian(bytes, 1000, 4);

    BigEndianRecord<int32_t, float> read; // h stored as UInt16, i as int
    EXPECT_TRUE(SafeRead(read, "BigEndian", tree, bytes, TransferOptions::SwapEndianness));
    EXPECT_EQ(read.a, 0x01020304);
    EXPECT_EQ(read.b, -2);
    EXPECT_EQ(read.c, 0xAB);
    EXPECT_TRUE(read.d);
    EXPECT_EQ(read.e, 1.5f);
    EXPECT_EQ(read.f, 0x0102030405060708ll);
    ASSERT_EQ(read.g.size(), 2u);
    EXPECT_EQ(read.g[0], 10);
    EXPECT_EQ(read.g[1], -1);
    EXPECT_EQ(read.s, "hey");
    EXPECT_EQ(read.h, 0x1234);
    EXPECT_EQ(read.i, 1000.0f);
}

TEST_F(SafeReadTransferTest, Conversions)
{
    // floating point
    EXPECT_EQ((Convert<int32_t, float>(7, 0)), 7.0f);
    EXPECT_EQ((Convert<float, double>(1.5f, 0)), 1.5);
    EXPECT_EQ((Convert<double, float>(2.25, 0)), 2.25f);
    // integers: extended with the stored type's sign, cut to the running width
    EXPECT_EQ((Convert<uint8_t, int8_t>(200, 0)), -56);
    EXPECT_EQ((Convert<int8_t, uint64_t>(-1, 0)), 0xFFFFFFFFFFFFFFFFull);
    EXPECT_EQ((Convert<int32_t, uint16_t>(-2, 0)), 0xFFFE);
    EXPECT_EQ((Convert<uint16_t, int32_t>(0xFFFF, 0)), 65535);
    EXPECT_EQ((Convert<int16_t, int64_t>(-3, 0)), -3);
    EXPECT_EQ((Convert<uint64_t, int32_t>(0x100000001ull, 0)), 1);
    EXPECT_EQ((Convert<bool, int32_t>(true, 0)), 1);
    EXPECT_EQ((Convert<int32_t, bool>(5, false)), true);
    EXPECT_EQ((Convert<uint32_t, bool>(0, true)), false);
    // class identifiers
    EXPECT_EQ(ConvertToType<uint32_t>(0xFFFFFFFFu, &RefHolder::s_TypeRecord), nullptr);
    EXPECT_EQ(ConvertToType<int16_t>(-1, &RefHolder::s_TypeRecord), nullptr);
    EXPECT_EQ(ConvertToType<int32_t>(91001, nullptr), &RefHolder::s_TypeRecord);
    const TypeRecord* unknown = ConvertToType<uint16_t>(54321, nullptr);
    ASSERT_NE(unknown, nullptr);
    EXPECT_STREQ(unknown->className, "[UNREGISTERED]");
    EXPECT_EQ(unknown->classID, 54321);
    // no converter: the value stays
    EXPECT_EQ((Convert<float, int32_t>(1.5f, 42)), 42);
    EXPECT_EQ((Convert<int64_t, int32_t>(5, 42)), 42);
    // big-endian data is swapped before the conversion
    EXPECT_EQ((Convert<int32_t, float>(0x01000000, 0, TransferOptions::SwapEndianness)), 1.0f);
}

TEST_F(SafeReadTransferTest, FieldProtocolResults)
{
    Holder<float> stored{1.5f};
    TypeTree tree;
    MakeTypeTree(stored, "Holder", tree);
    dynamic_array<uint8_t> bytes = WriteStream(stored);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    transfer.Begin(tree, 0, bytes.size(), 0, kMemTempAlloc).InitRead(cache, 0, bytes.size());

    LogCapture log;
    EXPECT_EQ(transfer.BeginField("Root", "Holder", nullptr, SafeReadTransfer::kIgnoreTypeName), 1);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"name != m_OldBaseType.Name()"});

    SafeReadConverter converter = reinterpret_cast<SafeReadConverter>(1);
    EXPECT_EQ(transfer.BeginField("value", "int", &converter, 0), SafeReadTransfer::kFieldConverted);
    EXPECT_EQ(converter, nullptr);
    transfer.EndField();
    EXPECT_TRUE(transfer.DidReadLastField());
    EXPECT_EQ(transfer.BeginField("value", "float", &converter, 0), SafeReadTransfer::kFieldFastPath);
    transfer.EndField();
    EXPECT_EQ(transfer.BeginField("missing", "float", &converter, 0), SafeReadTransfer::kFieldAbsent);
    EXPECT_FALSE(transfer.DidReadLastField());
    transfer.EndField();
    transfer.GetReader().EndRead();

    // Plans kept across objects remember the root name that matched, never
    // one that did not: every object under another name is reported.
    SafeReadPlans plans(kMemTempAlloc);
    const char* const kNames[] = {"Root", "Root", COMMON_STRING(Base), COMMON_STRING(Base), "Root"};
    std::vector<std::string> expected, logged;
    for (const char* name : kNames)
    {
        transfer.Begin(tree, 0, bytes.size(), 0, kMemTempAlloc).InitRead(cache, 0, bytes.size());
        transfer.SetPlans(&plans);
        LogCapture kept;
        EXPECT_EQ(transfer.BeginField(name, "Holder", nullptr, SafeReadTransfer::kIgnoreTypeName), 1);
        transfer.EndField();
        transfer.GetReader().EndRead();
        for (const std::string& message : kept.Messages())
            logged.push_back(message);
        if (name != COMMON_STRING(Base))
            expected.push_back("name != m_OldBaseType.Name()");
    }
    EXPECT_EQ(logged, expected);
}

TEST_F(SafeReadTransferTest, VersionsTypelessDataAndArraysWithoutSize)
{
    // The stored node has version 1, the running class version 2.
    Versioned versioned;
    versioned.value = 5;
    TypeTree tree;
    {
        Holder<int> old{5};
        MakeTypeTree(old, "Versioned", tree);
    }
    dynamic_array<uint8_t> bytes = WriteStream(versioned);
    EXPECT_TRUE(SafeRead(versioned, "Versioned", tree, bytes));
    EXPECT_TRUE(versioned.storedWasOne);
    EXPECT_FALSE(versioned.current);

    // Absent typeless data has length 0.
    Blob blob;
    EXPECT_TRUE(SafeRead(blob, "Blob", tree, bytes));
    EXPECT_EQ(blob.length, 0u);

    // A stored array without a "size" child keeps the caller's count.
    TypeTree noSize;
    {
        TypeTreeTransfer t(noSize, 0, nullptr, 0);
        t.BeginField("Base", "ListOf", nullptr, 0);
        t.BeginField("list", "vector", nullptr, 0);
        t.BeginField("Array", "Array", nullptr, 0);
        t.GetActiveNode().typeFlags = TypeTreeNode::kIsArray;
        int element = 0;
        t.Transfer(element, "data");
        t.EndFieldVariableSize();
        t.EndField();
        t.EndField();
    }
    dynamic_array<uint8_t> values;
    PutInt32(values, 8);
    PutInt32(values, 9);
    ListOf<int> list;
    list.list = {1, 2};
    SafeRead(list, "ListOf", noSize, values);
    ASSERT_EQ(list.list.size(), 2u);
    EXPECT_EQ(list.list[0], 8);
    EXPECT_EQ(list.list[1], 9);
}

// Stored counts are checked in 64 bits against the object's end: negative or
// oversized ones are refused, and skipping over them stops at the end.
TEST_F(SafeReadTransferTest, MalformedCountsFailCleanly)
{
    // 18 values need 72 bytes where 68 remain.
    static const int32_t kCounts[] = {-1, INT32_MIN, 18, INT32_MAX};
    for (int32_t count : kCounts)
    {
        SCOPED_TRACE(count);
        dynamic_array<uint8_t> bytes;
        PutInt32(bytes, count);
        bytes.resize(4 + 64, 0);
        PutInt32(bytes, 5);

        for (int variable = 0; variable < 2; ++variable)
        {
            TypeTree tree;
            ListOf<int32_t> ints;
            ListOf<core::string> strings;
            if (variable)
                MakeTypeTree(strings, "ListOf", tree);
            else
                MakeTypeTree(ints, "ListOf", tree);

            LogCapture log;
            ListOf<int32_t> readInts;
            readInts.list = {1, 2, 3};
            ListOf<core::string> readStrings;
            if (variable)
                SafeRead(readStrings, "ListOf", tree, bytes);
            else
                SafeRead(readInts, "ListOf", tree, bytes);
            EXPECT_TRUE(readInts.list.empty() || variable);
            EXPECT_TRUE(readStrings.list.empty());
            EXPECT_GE(log.Count(), 1u);

            // A reader of the field after the array only skips it: the skip
            // ends at the object's end (a wrapped 32-bit product would land
            // back on the count) and the field reads as zero.
            AfterOnly after;
            EXPECT_FALSE(SafeRead(after, "ListOf", tree, bytes));
            EXPECT_EQ(after.after, 0);
        }
    }

    // A count that fits is read.
    dynamic_array<uint8_t> bytes;
    PutInt32(bytes, 16);
    bytes.resize(4 + 64, 0);
    PutInt32(bytes, 5);
    ListOf<int32_t> ints;
    TypeTree tree;
    MakeTypeTree(ints, "ListOf", tree);
    LogCapture log;
    EXPECT_TRUE(SafeRead(ints, "ListOf", tree, bytes));
    EXPECT_EQ(ints.list.size(), 16u);
    EXPECT_EQ(ints.after, 5);
    EXPECT_EQ(log.Count(), 0u);
}

TEST(SerializedFieldRenames, DerivedClassesGetTheRenameAndTheClassItselfDoesNot)
{
    SerializedFieldRenames::AddForDerivedClasses("TestObject", "m_OldSpeed", "m_Speed");
    SerializedFieldRenames::AddForDerivedClasses("NoSuchClass", "m_A", "m_B");
    const SerializedFieldRenames& global = GetSerializedFieldRenames();
    const SerializedFieldRenames::NameSet* child = SerializedFieldRenames::Find(&global, "TestObjectChild", "m_Speed");
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->count("m_OldSpeed"), 1u);
    EXPECT_EQ(SerializedFieldRenames::Find(&global, "TestObject", "m_Speed"), nullptr);
    EXPECT_EQ(SerializedFieldRenames::Find(nullptr, "TestObjectChild", "m_Speed"), nullptr);

    // Adding a former name twice keeps one.
    SerializedFieldRenames::Add("TestObjectChild", "m_OldSpeed", "m_Speed");
    EXPECT_EQ(child->size(), 1u);
}

namespace
{
// Fixed size, but with padding inside: where it ends depends on where it starts.
struct Padded
{
    static const char* GetTypeString() { return "Padded"; }
    uint8_t a = 0, b = 0, c = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        transfer.Align();
        TRANSFER(c);
    }
};

// Variable size, with fields that read no data before and after the array,
// and `Tail` single bytes that move where the next element starts.
template<int Tail>
struct Uneven
{
    static const char* GetTypeString() { return "Uneven"; }
    uint8_t lead = 0;
    Padded padded;
    dynamic_array<int32_t> values;
    uint8_t tail[Tail > 0 ? Tail : 1] = {};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(lead);
        TRANSFER(padded);
        TRANSFER(values);
        for (int i = 0; i < Tail; ++i)
            transfer.Transfer(tail[i], "t");
    }
};

template<int Tail>
void CheckSkipOverUnevenElements()
{
    SCOPED_TRACE(Tail);
    ListOf<Uneven<Tail>> written;
    for (int i = 0; i < 7; ++i)
    {
        Uneven<Tail>& element = written.list.emplace_back();
        element.lead = uint8_t(i + 1);
        element.padded.c = uint8_t(i + 2);
        for (int k = 0; k < i % 3; ++k)
            element.values.push_back(k);
    }
    written.after = 77;
    TypeTree tree;
    MakeTypeTree(written, "ListOf", tree);
    dynamic_array<uint8_t> bytes = WriteStream(written);

    AfterOnly after;
    EXPECT_TRUE(SafeRead(after, "ListOf", tree, bytes));
    EXPECT_EQ(after.after, 77);

    ListOf<Uneven<Tail>> read;
    EXPECT_TRUE(SafeRead(read, "ListOf", tree, bytes));
    ASSERT_EQ(read.list.size(), written.list.size());
    for (size_t i = 0; i < read.list.size(); ++i)
    {
        EXPECT_EQ(read.list[i].lead, written.list[i].lead);
        EXPECT_EQ(read.list[i].padded.c, written.list[i].padded.c);
        EXPECT_EQ(read.list[i].values.size(), written.list[i].values.size());
    }
    EXPECT_EQ(read.after, 77);
}

TypeTreeIterator AddNode(TypeTree& tree, TypeTreeIterator parent, const char* name, const char* type, int32_t byteSize,
                         bool array = false)
{
    TypeTreeIterator node = tree.AddChildNode(parent);
    tree.SetName(node, name);
    tree.SetTypeName(node, type);
    tree.GetNode(node.GetIndex()).byteSize = byteSize;
    if (array)
        tree.GetNode(node.GetIndex()).typeFlags = TypeTreeNode::kIsArray;
    return node;
}
} // namespace

// Skipping an array of variable-size elements takes runs of fields that read
// no data in one step; the field after the array is found where it was
// written, whatever padding the elements carry.
TEST_F(SafeReadTransferTest, SkipOverElementsWithPaddedFields)
{
    CheckSkipOverUnevenElements<0>();
    CheckSkipOverUnevenElements<1>();
    CheckSkipOverUnevenElements<2>();
    CheckSkipOverUnevenElements<3>();
}

// A hostile layout: 20,000 elements, each only its 4-byte inner count, under
// a stored structure of 20,000 fields that take no bytes. Walking every
// element's fields took a minute here; the skip must not depend on their number.
TEST_F(SafeReadTransferTest, SkipOverElementsWithManyEmptyFields)
{
    const int fields = 20000, count = 20000;
    TypeTree tree;
    tree.SetName(tree.Root(), "Base");
    tree.SetTypeName(tree.Root(), "ListOf");
    TypeTreeIterator list = AddNode(tree, tree.Root(), "list", "vector", -1);
    TypeTreeIterator array = AddNode(tree, list, "Array", "Array", -1, true);
    AddNode(tree, array, "size", "int", 4);
    TypeTreeIterator element = AddNode(tree, array, "data", "Element", -1);
    TypeTreeIterator inner = AddNode(tree, element, "inner", "vector", -1);
    TypeTreeIterator innerArray = AddNode(tree, inner, "Array", "Array", -1, true);
    AddNode(tree, innerArray, "size", "int", 4);
    AddNode(tree, innerArray, "data", "int", 4);
    for (int i = 0; i < fields; ++i)
        AddNode(tree, element, "empty", "Nothing", -1);
    AddNode(tree, tree.Root(), "after", "int", 4);

    dynamic_array<uint8_t> bytes;
    PutInt32(bytes, count);
    for (int i = 0; i < count; ++i)
        PutInt32(bytes, 0);
    PutInt32(bytes, 5);

    AfterOnly after;
    EXPECT_TRUE(SafeRead(after, "ListOf", tree, bytes));
    EXPECT_EQ(after.after, 5);
}

namespace
{
struct StoredEntry
{
    static const char* GetTypeString() { return "Entry"; }
    int id = 0;
    core::string label;
    float weight = 0.0f;
    int extra = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
        TRANSFER(label);
        TRANSFER(weight);
        TRANSFER(extra);
    }
};

// The running form: the identifier widened, the label renamed, and every
// other element asks its fields in another order and one more of them.
struct ReadEntry
{
    static const char* GetTypeString() { return "Entry"; }
    static inline int s_Calls = 0;
    int64_t id = 0;
    core::string name;
    float weight = 0.0f;
    int extra = -1;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Readers only count: describing the type must not shift the turns.
        if (!TransferFunction::IsReading() || s_Calls++ % 2 == 0)
        {
            TRANSFER(weight);
            TRANSFER(id);
            TRANSFER(name);
        }
        else
        {
            TRANSFER(extra);
            TRANSFER(name);
            TRANSFER(weight);
            TRANSFER(id);
        }
    }
};

ListOf<StoredEntry> MakeEntries(int count, int seed)
{
    ListOf<StoredEntry> list;
    for (int i = 0; i < count; ++i)
    {
        StoredEntry e;
        e.id = seed * 100 + i;
        e.label = core::string(static_cast<size_t>(i + seed), 'x'); // elements of varying size
        e.weight = 0.5f * static_cast<float>(i + seed);
        e.extra = seed + i * 7;
        list.list.push_back(e);
    }
    list.after = seed;
    return list;
}
} // namespace

// What the first element asked is replayed for the others and, through plans
// kept by the caller, for later objects of the stored type; elements that ask
// otherwise, and another running type read with the same plans, are answered
// by name as before.
TEST_F(SafeReadTransferTest, PlansReplayAcrossElementsAndObjects)
{
    SerializedFieldRenames local;
    local.Insert("Entry", "label", "name");
    TypeTree tree;
    ListOf<StoredEntry> shape = MakeEntries(1, 0);
    MakeTypeTree(shape, "ListOf", tree);
    SafeReadPlans plans(kMemTempAlloc);

    for (int seed : {1, 4})
    {
        SCOPED_TRACE(seed);
        ListOf<StoredEntry> written = MakeEntries(5, seed);
        dynamic_array<uint8_t> bytes = WriteStream(written);
        ListOf<ReadEntry> read;
        ReadEntry::s_Calls = 0;
        LogCapture log;
        EXPECT_TRUE(SafeRead(read, "ListOf", tree, bytes, 0, &local, &plans));
        EXPECT_EQ(log.Count(), 0u);
        ASSERT_EQ(read.list.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_EQ(read.list[i].id, written.list[i].id);
            EXPECT_EQ(read.list[i].name, written.list[i].label);
            EXPECT_EQ(read.list[i].weight, written.list[i].weight);
            EXPECT_EQ(read.list[i].extra, i % 2 == 1 ? written.list[i].extra : -1);
        }
        EXPECT_EQ(read.after, seed);

        AfterOnly after;
        EXPECT_TRUE(SafeRead(after, "ListOf", tree, bytes, 0, &local, &plans));
        EXPECT_EQ(after.after, seed);
    }
}

namespace
{
struct StoredSample
{
    static const char* GetTypeString() { return "Sample"; }
    int32_t a = 0;
    int16_t b = 0; // 6-byte elements: every other one starts off a multiple of 4
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
    }
};

// Asks b first, under a type whose converter refuses odd values, then "a"
// under its new name and wider type.
struct ReadSample
{
    static const char* GetTypeString() { return "Sample"; }
    int32_t b = 99;
    float first = 0.0f;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(b, "b", "EvenOnly");
        TRANSFER(first);
    }
};

bool ConvertEvenOnly(void* destination, SafeReadTransfer& reader)
{
    int16_t stored = 0;
    reader.ReadBasicValue(&stored, sizeof(stored));
    if (stored % 2 != 0)
        return false;
    const int32_t value = stored * 10;
    std::memcpy(destination, &value, sizeof(value));
    return true;
}
} // namespace

// Elements after the first are translated into the running layout when the
// plan allows; whatever the path, each element reads as it would field by
// field, a refusing converter included.
TEST_F(SafeReadTransferTest, ElementsReadAsTheirFieldsWouldBe)
{
    ConversionRegistry::Get().Register("SInt16", "EvenOnly", ConvertEvenOnly);
    SerializedFieldRenames local;
    local.Insert("Sample", "a", "first");
    static const std::vector<int16_t> kCases[] = {{2, 4, 6, 8, 10, 12, 14}, {2, 3, 4, 5, 6}, {1, 2}, {0}};
    for (const std::vector<int16_t>& values : kCases)
    {
        ListOf<StoredSample> written;
        for (size_t i = 0; i < values.size(); ++i)
            written.list.push_back(StoredSample{static_cast<int32_t>(1000 + i), values[i]});
        written.after = 77;
        TypeTree tree;
        MakeTypeTree(written, "ListOf", tree);
        dynamic_array<uint8_t> bytes = WriteStream(written);
        SafeReadPlans plans(kMemTempAlloc);
        for (int pass = 0; pass < 2; ++pass) // the second with the plans made by the first
        {
            ListOf<ReadSample> read;
            EXPECT_TRUE(SafeRead(read, "ListOf", tree, bytes, 0, &local, &plans));
            ASSERT_EQ(read.list.size(), values.size());
            for (size_t i = 0; i < values.size(); ++i)
            {
                SCOPED_TRACE(testing::Message() << "pass " << pass << " element " << i);
                EXPECT_EQ(read.list[i].b, values[i] % 2 == 0 ? values[i] * 10 : 99);
                EXPECT_EQ(read.list[i].first, 1000.0f + static_cast<float>(i));
            }
            EXPECT_EQ(read.after, 77);
        }
    }
}

namespace
{
// The stored sample under a wider layout whose every field is converted by
// a registered numeric conversion: "a" renamed and read as float, "b" read
// as a signed 64-bit integer.
struct WideSample
{
    static const char* GetTypeString() { return "Sample"; }
    float first = 0.0f;
    int64_t b = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(b);
    }
};
} // namespace

namespace
{
// The stored sample with 8-byte elements: all share their alignment, so runs
// of them in memory are translated a field at a time over the whole run.
struct StoredWordSample
{
    static const char* GetTypeString() { return "Sample"; }
    int32_t a = 0;
    int32_t b = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
    }
};

template<class Stored>
void ExpectConvertedElementsKeepEveryValue()
{
    RegisterConversions();
    SerializedFieldRenames local;
    local.Insert("Sample", "a", "first");
    ListOf<Stored> written;
    for (int32_t i = 0; i < 7000; ++i)
        written.list.push_back(Stored{i * 3 - 10000, static_cast<decltype(Stored::b)>(i % 2 == 0 ? -i : i)});
    written.after = 5;
    TypeTree tree;
    MakeTypeTree(written, "ListOf", tree);
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped ? "big-endian" : "little-endian");
        const uint32_t options = swapped ? uint32_t(TransferOptions::SwapEndianness) : 0u;
        dynamic_array<uint8_t> bytes = WriteStream(written);
        if (swapped)
        {
            bytes.clear();
            PutBigEndian(bytes, written.list.size(), 4);
            for (const Stored& sample : written.list)
            {
                PutBigEndian(bytes, static_cast<uint32_t>(sample.a), 4);
                PutBigEndian(bytes, static_cast<std::make_unsigned_t<decltype(Stored::b)>>(sample.b),
                             int(sizeof(sample.b)));
            }
            PutBigEndian(bytes, static_cast<uint32_t>(written.after), 4);
        }
        ListOf<WideSample> read;
        EXPECT_TRUE(SafeRead(read, "ListOf", tree, bytes, options, &local));
        ASSERT_EQ(read.list.size(), written.list.size());
        size_t wrong = 0;
        for (size_t i = 0; i < read.list.size(); ++i)
            if (read.list[i].first != static_cast<float>(written.list[i].a) || read.list[i].b != written.list[i].b)
                ++wrong;
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(read.after, 5);
    }
}
} // namespace

// Elements whose every field converts from its stored bytes alone are
// translated from memory: over several windows of 6-byte elements (starts at
// every offset modulo 4) and of 8-byte ones (a field over a run of elements
// at a time), little- and big-endian, each value converts as it would on its
// own.
TEST_F(SafeReadTransferTest, ConvertedElementsReadFromMemoryKeepEveryValue)
{
    {
        SCOPED_TRACE("6-byte elements");
        ExpectConvertedElementsKeepEveryValue<StoredSample>();
    }
    {
        SCOPED_TRACE("8-byte elements");
        ExpectConvertedElementsKeepEveryValue<StoredWordSample>();
    }
}

namespace
{
// Every kind a run takes: a value, strings (aligned after), an array of
// values, a fixed-size structure, a bool with alignment behind it. A nested
// record gives runs that start at a field's start.
struct RunInner
{
    static const char* GetTypeString() { return "RunInner"; }
    int32_t id = 0;
    core::string label;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(id);
        TRANSFER(label);
    }
};

struct RunRecord
{
    static const char* GetTypeString() { return "RunRecord"; }
    int32_t a = -1;
    core::string s;
    dynamic_array<int32_t> v;
    Limits l;
    bool flag = false;
    int32_t n = 0;
    dynamic_array<uint8_t> bytes;
    int32_t m = 0;
    RunInner inner;
    core::string tail;
    // Run after the first field when set, as class code that loads another
    // object in the middle of its own may.
    static inline std::function<void()> between;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        if (between)
            between();
        TRANSFER(s);
        TRANSFER(v);
        TRANSFER(l);
        TRANSFER(flag);
        transfer.Align();
        TRANSFER(n);
        TRANSFER(bytes);
        transfer.Align();
        TRANSFER(m);
        TRANSFER(inner);
        TRANSFER(tail);
    }
    bool operator==(const RunRecord& o) const
    {
        return a == o.a && s == o.s && SameElements(v, o.v) && l == o.l && flag == o.flag && n == o.n && SameElements(bytes, o.bytes) && m == o.m && inner.id == o.inner.id &&
               inner.label == o.inner.label && tail == o.tail;
    }
};

// The same stored type read by a class that asks for "s" only when "a" is
// not 0, and never for "flag".
struct RunRecordAsking : RunRecord
{
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        if (a != 0)
            TRANSFER(s);
        TRANSFER(v);
        TRANSFER(l);
        TRANSFER(n);
        TRANSFER(inner);
        TRANSFER(tail);
    }
};

// Counts each block's acquisitions; a release of a block not held is a fault.
struct StrictBlockCache : MemoryCacheReader
{
    using MemoryCacheReader::MemoryCacheReader;
    void AcquireBlock(size_t block, uint8_t** start, uint8_t** end) override
    {
        MemoryCacheReader::AcquireBlock(block, start, end);
        ++held[block];
    }
    void ReleaseBlock(size_t block) override
    {
        MemoryCacheReader::ReleaseBlock(block);
        auto it = held.find(block);
        if (it == held.end())
        {
            ++faults;
            return;
        }
        if (--it->second == 0)
            held.erase(it);
    }
    std::map<size_t, int> held;
    int faults = 0;
};

struct RunRead
{
    RunRecord record;
    bool ok = false;
    std::vector<std::string> log;
};

template<class R>
RunRead ReadRun(const TypeTree& tree, const dynamic_array<uint8_t>& bytes, SafeReadPlans* plans)
{
    R read;
    RunRead result;
    LogCapture log;
    result.ok = SafeRead(read, "RunRecord", tree, bytes, 0, nullptr, plans);
    result.record = read;
    result.log = log.Messages();
    return result;
}
} // namespace

// With plans kept across objects, fields stored as they run are read one
// after another by a streamed reader; whatever the bytes (counts that do not
// fit, objects cut short) and whatever the class asks, each object reads as
// it does with plans of its own, which look every field up.
TEST_F(SafeReadTransferTest, RunsReadAsFieldByField)
{
    RunRecord written;
    written.a = 5;
    written.s = "abc"; // ends off a multiple of 4
    written.v = {1, 2, 3};
    written.l = Limits{-1.5f, 2.5f};
    written.flag = true;
    written.n = 77;
    written.bytes = {7, 8, 9};
    written.m = 66;
    written.inner.id = 9;
    written.inner.label = "inner";
    written.tail = "xy";
    TypeTree tree;
    MakeTypeTree(written, "RunRecord", tree);
    const dynamic_array<uint8_t> good = WriteStream(written);
    RunRecord empty;
    empty.a = 0;
    const dynamic_array<uint8_t> zeros = WriteStream(empty);

    // a 0, s 4 (count) 8 ("abc") 11 (padding), v 12, l 28, flag 36 (padding
    // 37), n 40, bytes 44 (padding 51), m 52, inner.id 56, inner.label 60,
    // tail 72 and its padding to 80.
    ASSERT_EQ(good.size(), 80u);
    dynamic_array<uint8_t> hugeCount = good;
    const int32_t huge = 0x7fffffff;
    std::memcpy(hugeCount.data() + 12, &huge, 4);
    dynamic_array<uint8_t> negativeLabel = good;
    const int32_t negative = -2;
    std::memcpy(negativeLabel.data() + 60, &negative, 4);
    auto cut = [&good](size_t size) {
        dynamic_array<uint8_t> bytes;
        bytes.insert(bytes.end(), good.begin(), good.begin() + size);
        return bytes;
    };
    const struct
    {
        const char* name;
        dynamic_array<uint8_t> bytes;
    } kCases[] = {
        {"cut in the padding", cut(50)},
        {"as written", good},
        {"zeros", zeros},
        {"count too large", hugeCount},
        {"negative count", negativeLabel},
        {"cut in the last string", cut(79)},
        {"cut in the structure", cut(30)},
        {"cut before the padding", cut(11)},
        {"cut before the array", cut(12)},
    };

    for (int asking = 0; asking < 2; ++asking)
    {
        SafeReadPlans plans(kMemTempAlloc);
        for (int pass = 0; pass < 2; ++pass)
        {
            for (const auto& c : kCases)
            {
                SCOPED_TRACE(testing::Message() << c.name << (asking ? ", asking" : "") << ", pass " << pass);
                const RunRead alone = asking ? ReadRun<RunRecordAsking>(tree, c.bytes, nullptr)
                                             : ReadRun<RunRecord>(tree, c.bytes, nullptr);
                const RunRead kept = asking ? ReadRun<RunRecordAsking>(tree, c.bytes, &plans)
                                            : ReadRun<RunRecord>(tree, c.bytes, &plans);
                EXPECT_TRUE(kept.record == alone.record);
                EXPECT_EQ(kept.ok, alone.ok);
                EXPECT_EQ(kept.log, alone.log);
            }
        }
    }
    // The bytes as written read back whole.
    SafeReadPlans plans(kMemTempAlloc);
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_TRUE(ReadRun<RunRecord>(tree, good, &plans).record == written);

    // An object of the same stored type read with the same plans in the
    // middle of a run, whose class makes plans of its own meanwhile: the run
    // goes on over the plans as they are after it. (Default memory: a block
    // it frees is poisoned for the address sanitizer.)
    {
        SafeReadPlans shared(kMemDefault);
        RunRecord first;
        ASSERT_TRUE(SafeRead(first, "RunRecord", tree, good, 0, nullptr, &shared));
        // Enough other running classes for the plans' arrays to grow.
        std::vector<std::string> classNames;
        for (int i = 0; i < 64; ++i)
            classNames.push_back("Nested" + std::to_string(i));
        int nested = 0;
        RunRecord::between = [&] {
            ++nested;
            RunRecordAsking inner;
            for (const std::string& className : classNames)
                EXPECT_TRUE(SafeRead(inner, className.c_str(), tree, good, 0, nullptr, &shared));
        };
        RunRecord outer;
        const bool ok = SafeRead(outer, "RunRecord", tree, good, 0, nullptr, &shared);
        RunRecord::between = nullptr;
        EXPECT_EQ(nested, 1);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(outer == written);
    }

    // Placed across the reader's block boundary at every 4 bytes, so that
    // each count and value meets it once; the reader holds one block at a
    // time and releases only the block it holds.
    const size_t boundary = MemoryCacheReader::kBlockSize;
    for (size_t before = 4; before <= good.size(); before += 4)
    {
        SCOPED_TRACE(testing::Message() << before << " bytes before the boundary");
        dynamic_array<uint8_t> placed(boundary - before, uint8_t(0xee));
        placed.insert(placed.end(), good.begin(), good.end());
        SafeReadPlans kept(kMemTempAlloc);
        for (int pass = 0; pass < 3; ++pass)
        {
            StrictBlockCache cache(placed);
            SafeReadTransfer transfer;
            BlockStreamReader& reader = transfer.Begin(tree, int64_t(boundary - before), int64_t(good.size()), 0, kMemTempAlloc);
            transfer.SetPlans(pass == 0 ? nullptr : &kept);
            reader.InitRead(cache, boundary - before, good.size());
            RunRecord read;
            transfer.TransferRoot(read, "RunRecord");
            reader.EndRead();
            EXPECT_FALSE(reader.HasFailed());
            EXPECT_TRUE(read == written);
            EXPECT_EQ(cache.faults, 0);
            EXPECT_TRUE(cache.held.empty());
        }
    }
}
