#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "serialize/CommonStrings.h"
#include "serialize/StreamingInfo.h"
#include "serialize/TypeTree.h"
#include "serialize/TypeTreeTransfer.h"
#include "serialize/tests/TransferTestClasses.h"

namespace
{
struct NodeRow
{
    int level;
    const char* type;
    const char* name;
    int byteSize;
    uint32_t metaFlags;
    bool isArray;
};

std::string Describe(const TypeTree& tree, uint32_t i)
{
    TypeTreeIterator it(&tree, i);
    const TypeTreeNode& n = it.GetNode();
    char line[256];
    std::snprintf(line, sizeof(line), "#%u level %d %s %s size %d index %d flags 0x%x array %d", i, n.level, it.Type(),
                  it.Name(), n.byteSize, n.index, n.metaFlags, n.IsArray() ? 1 : 0);
    return line;
}

void ExpectNodes(const TypeTree& tree, const NodeRow* rows, size_t count)
{
    ASSERT_EQ(tree.NodeCount(), count);
    for (uint32_t i = 0; i < count; ++i)
    {
        SCOPED_TRACE(Describe(tree, i));
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& n = it.GetNode();
        EXPECT_EQ(n.level, rows[i].level);
        EXPECT_STREQ(it.Type(), rows[i].type);
        EXPECT_STREQ(it.Name(), rows[i].name);
        EXPECT_EQ(n.byteSize, rows[i].byteSize);
        EXPECT_EQ(n.metaFlags, rows[i].metaFlags);
        EXPECT_EQ(n.IsArray(), rows[i].isArray);
        EXPECT_EQ(n.index, static_cast<int>(i));
        EXPECT_EQ(n.version, 1);
    }
}

template<class T>
void Generate(TypeTree& tree, T& object, const char* className, uint32_t options = 0)
{
    tree.Reset();
    TypeTreeTransfer transfer(tree, options, &object, sizeof(T));
    transfer.TransferRoot(object, className);
}

struct OneInt
{
    int value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
    }
};

struct Fields
{
    int a = 0, b = 0, c = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        transfer.Transfer(b, "b", TransferMetaFlags::OptionalIndex);
        transfer.SetVersion(3);
        TRANSFER(c);
    }
};

struct Resource
{
    uint32_t length = 0;
    StreamingInfo info;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferTypelessDataHeader("m_Bytes", length);
        transfer.TransferTypelessDataContent(length, nullptr);
        transfer.TransferStreamingInfo("m_StreamData", info);
    }
};
} // namespace

TEST(TypeTree, NewTreeHasOneDefaultRoot)
{
    TypeTree tree;
    ASSERT_EQ(tree.NodeCount(), 1u);
    const TypeTreeNode& root = tree.GetNode(0);
    EXPECT_EQ(root.version, 1);
    EXPECT_EQ(root.level, 0);
    EXPECT_EQ(root.byteSize, -1);
    EXPECT_EQ(root.index, -1);
    EXPECT_EQ(root.metaFlags, 0u);
    EXPECT_TRUE(tree.Root().FirstChild().IsNull());
}

TEST(TypeTree, CommonNamesStayOutOfTheOwnBufferAndOtherNamesAreStoredOnce)
{
    TypeTree tree;
    EXPECT_EQ(static_cast<uint32_t>(tree.GetStringOffset("int")), 222u | kCommonStringOffsetBit);
    EXPECT_EQ(static_cast<uint32_t>(tree.GetStringOffset(COMMON_STRING(m_CorrespondingSourceObject))), 1093u | kCommonStringOffsetBit);
    EXPECT_TRUE(tree.Strings().empty());

    int32_t first = tree.GetStringOffset("m_Speed");
    int32_t second = tree.GetStringOffset("m_Other");
    EXPECT_EQ(tree.GetStringOffset("m_Speed"), first);
    EXPECT_EQ(second, 8);
    EXPECT_EQ(tree.Strings().size(), 16u);
    EXPECT_STREQ(tree.GetString(second), "m_Other");
}

TEST(CommonStrings, FindAndEquals)
{
    static const struct
    {
        const char* text;
        int offset; // -1: not a common name
    } kCases[] = {
        {"AABB", 0}, {"AnimationClip", 5}, {"Array", 49}, {"Base", 55}, {"data", 106}, {"size", 795},
        {"string", 840}, {"TypelessData", 894}, {"UInt8", 928}, {"unsigned int", 934}, {"Type*", 1051},
        {"m_CorrespondingSourceObject", 1093},
        // near misses
        {"Int", -1}, {"unsigned", -1}, {"", -1}, {"m_Corresponding", -1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        const char* found = CommonStrings::Find(c.text);
        if (c.offset < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, CommonStrings::kBuffer + c.offset);
    }
    const char* inTable = COMMON_STRING(float);
    EXPECT_EQ(CommonStrings::Find(inTable), inTable);
    EXPECT_TRUE(CommonStrings::Equals(inTable, "float"));
    EXPECT_TRUE(CommonStrings::Equals("float", std::string("float").c_str()));
    // Two different table entries are never equal.
    EXPECT_FALSE(CommonStrings::Equals(COMMON_STRING(int), COMMON_STRING(unsigned_int) + 9));
}

TEST(TypeTreeTransfer, OneIntClass)
{
    OneInt object;
    TypeTree tree;
    Generate(tree, object, "OneInt");
    static const NodeRow kRows[] = {
        {0, "OneInt", "Base", 4, 0, false},
        {1, "int", "value", 4, 0, false},
    };
    ExpectNodes(tree, kRows, std::size(kRows));
}

TEST(TypeTreeTransfer, TestClassGivesTheExpectedNodeTable)
{
    TestData object;
    TypeTree tree;
    Generate(tree, object, "TestData");
    static const NodeRow kRows[] = {
        {0, "TestData", "Base", -1, 0x8000, false},
        {1, "int", "m_Int", 4, 0, false},
        {1, "bool", "m_Flag", 1, 0x4000, false},
        {1, "float", "m_Float", 4, 0, false},
        // string: an aligned char array flagged 0x1
        {1, "string", "m_Name", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0x4001, true},
        {3, "int", "size", 4, 0x1, false},
        {3, "char", "data", 1, 0x1, false},
        {1, "vector", "m_Values", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0x4000, true},
        {3, "int", "size", 4, 0, false},
        {3, "int", "data", 4, 0, false},
        {1, "vector", "m_Ranges", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0x4000, true},
        {3, "int", "size", 4, 0, false},
        {3, "Limits", "data", 8, 0, false},
        {4, "float", "min", 4, 0, false},
        {4, "float", "max", 4, 0, false},
        {1, "Limits", "m_Limits", 8, 0, false},
        {2, "float", "min", 4, 0, false},
        {2, "float", "max", 4, 0, false},
        // the reference's flags pass to its children
        {1, "PPtr<Object>", "m_Target", 12, 0x40, false},
        {2, "int", "m_FileID", 4, 0x40, false},
        {2, "SInt64", "m_PathID", 8, 0x40, false},
        {1, "vector", "m_Others", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0x4000, true},
        {3, "int", "size", 4, 0, false},
        {3, "PPtr<Object>", "data", 12, 0, false},
        {4, "int", "m_FileID", 4, 0, false},
        {4, "SInt64", "m_PathID", 8, 0, false},
        // an aligned child deep inside marks every ancestor
        {1, "vector", "m_Tags", -1, 0x8000, false},
        {2, "Array", "Array", -1, 0xC000, true},
        {3, "int", "size", 4, 0, false},
        {3, "string", "data", -1, 0x8000, false},
        {4, "Array", "Array", -1, 0x4001, true},
        {5, "int", "size", 4, 0x1, false},
        {5, "char", "data", 1, 0x1, false},
    };
    ExpectNodes(tree, kRows, std::size(kRows));

    // Fields inside the object have their byte offsets; array elements and
    // sizes (stand-ins outside the object) have none.
    const char* base = reinterpret_cast<const char*>(&object);
    EXPECT_EQ(TypeTreeIterator(&tree, 0).ByteOffset(), -1);
    EXPECT_EQ(TypeTreeIterator(&tree, 3).ByteOffset(), reinterpret_cast<const char*>(&object.m_Float) - base);
    EXPECT_EQ(TypeTreeIterator(&tree, 19).ByteOffset(), reinterpret_cast<const char*>(&object.m_Limits.min) - base);
    EXPECT_EQ(TypeTreeIterator(&tree, 16).ByteOffset(), -1);
    EXPECT_EQ(TypeTreeIterator(&tree, 10).ByteOffset(), -1);
}

TEST(TypeTreeTransfer, FlagsAreInheritedButTheAlignedMarkerIsNot)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "Holder", nullptr, 0);
    transfer.BeginField("outer", "Outer", nullptr, TransferMetaFlags::StrongReference);
    transfer.GetActiveNode().metaFlags |= TransferMetaFlags::ChildAligned;
    int value = 0;
    transfer.Transfer(value, "inner", 0x1);
    transfer.EndField();
    transfer.EndField();
    EXPECT_EQ(tree.GetNode(2).metaFlags, 0x41u);
}

TEST(TypeTreeTransfer, AlignWithoutChildrenChangesNothing)
{
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, nullptr, 0);
    transfer.BeginField("Base", "Empty", nullptr, 0);
    transfer.Align();
    EXPECT_EQ(transfer.GetActiveNode().metaFlags, 0u);
    transfer.EndField();
    EXPECT_FALSE(transfer.HasActiveNode());
}

TEST(TypeTreeTransfer, OptionalIndicesAndVersions)
{
    Fields object;
    TypeTree numbered, skipped;
    Generate(numbered, object, "Fields");
    Generate(skipped, object, "Fields", TransferOptions::SkipOptionalIndices);
    EXPECT_EQ(numbered.GetNode(2).index, 2);
    EXPECT_EQ(numbered.GetNode(3).index, 3);
    EXPECT_EQ(skipped.GetNode(2).index, -1);
    EXPECT_EQ(skipped.GetNode(3).index, 2);
    // SetVersion after a closed field applies to the enclosing node.
    EXPECT_EQ(numbered.GetNode(0).version, 3);
}

TEST(TypeTreeTransfer, ScriptInstanceRangeGivesOffsetsWithBit31)
{
    struct Host
    {
        int x = 0;
    } host;
    struct Script
    {
        int y = 0, z = 0;
    } script;
    int outside = 0;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &host, sizeof(host));
    transfer.SetScriptInstance(&script, sizeof(script));
    transfer.BeginField("Base", "Host", nullptr, 0);
    transfer.Transfer(host.x, "x");
    transfer.Transfer(script.z, "z");
    transfer.Transfer(outside, "outside");
    transfer.EndField();
    EXPECT_EQ(TypeTreeIterator(&tree, 1).ByteOffset(), 0);
    EXPECT_EQ(static_cast<uint32_t>(TypeTreeIterator(&tree, 2).ByteOffset()), 4u | kScriptByteOffsetBit);
    EXPECT_EQ(TypeTreeIterator(&tree, 3).ByteOffset(), -1);
}

TEST(TypeTreeTransfer, TypelessDataAndStreamingInfoShapes)
{
    Resource object;
    TypeTree tree;
    Generate(tree, object, "Resource");
    static const NodeRow kRows[] = {
        {0, "Resource", "Base", -1, 0x8000, false},
        {1, "TypelessData", "m_Bytes", -1, 0x4000, true},
        {2, "int", "size", 4, 0, false},
        {2, "UInt8", "data", 1, 0, false},
        {1, "StreamingInfo", "m_StreamData", -1, 0x8000, false},
        {2, "unsigned int", "offset", 4, 0, false},
        {2, "unsigned int", "size", 4, 0, false},
        {2, "string", "path", -1, 0x8000, false},
        {3, "Array", "Array", -1, 0x4001, true},
        {4, "int", "size", 4, 0x1, false},
        {4, "char", "data", 1, 0x1, false},
    };
    ExpectNodes(tree, kRows, std::size(kRows));
}

TEST(TypeTreeIterator, WalksAndPaths)
{
    TestData object;
    TypeTree tree;
    Generate(tree, object, "TestData");
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.FirstChild().Name(), "m_Int");
    EXPECT_STREQ(root.FirstChild().LastSibling().Name(), "m_Tags");
    EXPECT_TRUE(root.Next().IsNull());
    EXPECT_TRUE(root.Father().IsNull());

    TypeTreeIterator min = root.FindChildByPath("m_Limits.min");
    ASSERT_FALSE(min.IsNull());
    EXPECT_EQ(min.GetIndex(), 19u);
    EXPECT_STREQ(min.Father().Name(), "m_Limits");
    EXPECT_STREQ(min.Next().Name(), "max");
    EXPECT_TRUE(min.Next().Next().IsNull());
    // A prefix of a name is no match.
    EXPECT_TRUE(root.FindChildByPath("m_Limit.min").IsNull());
    EXPECT_TRUE(root.FindChildByPath("m_Limits.mi").IsNull());
    EXPECT_EQ(root.FindChildByPath("m_Tags.Array.data.Array.data").GetIndex(), 36u);
    // Next from the last child of a deep array skips back out to the end.
    EXPECT_TRUE(TypeTreeIterator(&tree, 36).Next().IsNull());
}

TEST(TypeTree, EqualityIgnoresIndicesAndFlagsOtherThanAlignAfter)
{
    TestData object;
    TypeTree a, b;
    Generate(a, object, "TestData");
    Generate(b, object, "TestData");
    EXPECT_TRUE(TypeTree::IsEqual(a.Root(), b.Root()));

    static const struct
    {
        const char* what;
        void (*change)(TypeTree&);
        bool equal;
    } kCases[] = {
        {"index", [](TypeTree& t) { t.GetNode(3).index = 99; }, true},
        {"level-free flag", [](TypeTree& t) { t.GetNode(3).metaFlags |= 0x40; }, true},
        {"type flags", [](TypeTree& t) { t.GetNode(3).typeFlags = 1; }, true},
        {"version", [](TypeTree& t) { t.GetNode(3).version = 2; }, false},
        {"align after", [](TypeTree& t) { t.GetNode(3).metaFlags |= 0x4000; }, false},
        {"byte size", [](TypeTree& t) { t.GetNode(3).byteSize = 8; }, false},
        {"name", [](TypeTree& t) { t.SetName(TypeTreeIterator(&t, 3), "m_Other"); }, false},
        {"type name", [](TypeTree& t) { t.SetTypeName(TypeTreeIterator(&t, 3), "int"); }, false},
        {"extra child", [](TypeTree& t) {
             TypeTreeIterator c = t.AddChildNode(t.Root());
             t.SetName(c, "m_Extra");
         }, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        TypeTree changed = b;
        c.change(changed);
        EXPECT_EQ(TypeTree::IsEqual(a.Root(), changed.Root()), c.equal);
        EXPECT_EQ(TypeTree::IsEqual(changed.Root(), a.Root()), c.equal);
    }
}

TEST(TypeTree, OffsetsOutsideBothBuffersReadAsEmptyNames)
{
    TypeTree tree;
    EXPECT_STREQ(tree.GetString(static_cast<int32_t>(kCommonStringOffsetBit | 5000)), "");
    EXPECT_STREQ(tree.GetString(12), "");
}
