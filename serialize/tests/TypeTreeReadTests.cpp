#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "serialize/TypeTree.h"
#include "serialize/TypeTreeTransfer.h"
#include "serialize/tests/TransferTestClasses.h"

namespace
{
template<class T>
void Put(std::string& out, T value, bool bigEndian)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out.push_back(static_cast<char>(raw[bigEndian ? sizeof(T) - 1 - i : i]));
}

// The blob form of a tree, as serialized files store it.
std::string BlobForm(const TypeTree& tree, bool bigEndian)
{
    std::string out;
    Put<uint32_t>(out, tree.NodeCount(), bigEndian);
    Put<uint32_t>(out, static_cast<uint32_t>(tree.Strings().size()), bigEndian);
    for (const TypeTreeNode& n : tree.Nodes())
    {
        Put(out, n.version, bigEndian);
        out.push_back(static_cast<char>(n.level));
        out.push_back(static_cast<char>(n.typeFlags));
        Put(out, n.typeNameOffset, bigEndian);
        Put(out, n.nameOffset, bigEndian);
        Put(out, n.byteSize, bigEndian);
        Put(out, n.index, bigEndian);
        Put(out, n.metaFlags, bigEndian);
    }
    out.append(tree.Strings().data(), tree.Strings().size());
    return out;
}

// One node of the recursive form (version 11 fields).
void PutRecursiveNode(std::string& out, const char* type, const char* name, int32_t byteSize, int32_t childCount)
{
    out.append(type, std::strlen(type) + 1);
    out.append(name, std::strlen(name) + 1);
    Put<int32_t>(out, byteSize, false);
    Put<int32_t>(out, 0, false);    // index
    Put<int32_t>(out, 0, false);    // type flags
    Put<int32_t>(out, 1, false);    // version
    Put<int32_t>(out, 0x40, false); // meta flags
    Put<int32_t>(out, childCount, false);
}

bool Read(TypeTree& tree, const std::string& bytes, int32_t version, bool swap, size_t* consumed = nullptr)
{
    const uint8_t* begin = reinterpret_cast<const uint8_t*>(bytes.data());
    const uint8_t* cursor = begin;
    bool ok = tree.ReadFromFile(cursor, begin + bytes.size(), version, swap);
    if (consumed != nullptr)
        *consumed = static_cast<size_t>(cursor - begin);
    return ok;
}

TypeTree MakeTestDataTree()
{
    TestData object;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &object, sizeof(object));
    transfer.TransferRoot(object, "TestData");
    tree.SetName(TypeTreeIterator(&tree, 1), "m_NotACommonName");
    return tree;
}
} // namespace

TEST(TypeTreeReadFromFile, BlobFormInBothByteOrders)
{
    TypeTree written = MakeTestDataTree();
    for (bool bigEndian : {false, true})
    {
        SCOPED_TRACE(bigEndian ? "big-endian" : "little-endian");
        std::string bytes = BlobForm(written, bigEndian) + "trailing";
        TypeTree read;
        size_t consumed = 0;
        ASSERT_TRUE(Read(read, bytes, 17, bigEndian, &consumed));
        EXPECT_EQ(consumed, bytes.size() - 8);
        EXPECT_TRUE(TypeTree::IsEqual(read.Root(), written.Root()));
        ASSERT_EQ(read.NodeCount(), written.NodeCount());
        EXPECT_EQ(std::memcmp(read.Nodes().data(), written.Nodes().data(), written.NodeCount() * sizeof(TypeTreeNode)), 0);
        EXPECT_STREQ(TypeTreeIterator(&read, 1).Name(), "m_NotACommonName");
    }
}

TEST(TypeTreeReadFromFile, RecursiveFormNamesOldIntegerTypes)
{
    std::string bytes;
    PutRecursiveNode(bytes, "Holder", "Base", -1, 2);
    PutRecursiveNode(bytes, "SInt32", "value", 4, 0);
    PutRecursiveNode(bytes, "vector", "list", -1, 1);
    PutRecursiveNode(bytes, "UInt32", "inner", 4, 0);
    for (int32_t version : {9, 11})
    {
        SCOPED_TRACE(version);
        TypeTree read;
        size_t consumed = 0;
        ASSERT_TRUE(Read(read, bytes, version, false, &consumed));
        EXPECT_EQ(consumed, bytes.size());
        ASSERT_EQ(read.NodeCount(), 4u);
        TypeTreeIterator value = read.Root().FirstChild();
        EXPECT_EQ(static_cast<uint32_t>(value.GetNode().typeNameOffset), 222u | kCommonStringOffsetBit);
        EXPECT_EQ(value.GetNode().metaFlags, 0x40u);
        EXPECT_STREQ(read.Root().FindChildByPath("list.inner").Type(), "unsigned int");
        EXPECT_EQ(read.GetNode(3).level, 2);
    }
}

// Names are stored once each, also names whose hashes collide ("costarring"
// and "liquid", "altarage" and "zinke" have equal FNV-1a hashes).
TEST(TypeTreeReadFromFile, RecursiveFormStoresEachNameOnce)
{
    std::string bytes;
    PutRecursiveNode(bytes, "Holder", "Base", -1, 5);
    PutRecursiveNode(bytes, "costarring", "liquid", 4, 0);
    PutRecursiveNode(bytes, "liquid", "costarring", 4, 0);
    PutRecursiveNode(bytes, "zinke", "altarage", 4, 0);
    PutRecursiveNode(bytes, "altarage", "liquid", 4, 0);
    PutRecursiveNode(bytes, "Holder", "zinke", 4, 0);
    TypeTree read;
    ASSERT_TRUE(Read(read, bytes, 9, false));
    ASSERT_EQ(read.NodeCount(), 6u);
    const char* const names[][2] = {
        {"Holder", "Base"},    {"costarring", "liquid"}, {"liquid", "costarring"},
        {"zinke", "altarage"}, {"altarage", "liquid"},   {"Holder", "zinke"},
    };
    for (uint32_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(names[i][0], TypeTreeIterator(&read, i).Type());
        EXPECT_STREQ(names[i][1], TypeTreeIterator(&read, i).Name());
    }
    EXPECT_EQ(read.GetNode(1).typeNameOffset, read.GetNode(2).nameOffset);
    EXPECT_EQ(read.GetNode(1).nameOffset, read.GetNode(4).nameOffset);
    EXPECT_EQ(read.GetNode(0).typeNameOffset, read.GetNode(5).typeNameOffset);
    // "Holder", "costarring", "liquid", "zinke", "altarage" once each ("Base" is common).
    EXPECT_EQ(read.Strings().size(), std::strlen("Holder costarring liquid zinke altarage") + 1);
}

// Truncated or inconsistent trees are refused and leave a fresh tree.
TEST(TypeTreeReadFromFile, MalformedTreesAreRefused)
{
    const std::string good = BlobForm(MakeTestDataTree(), false);
    auto patched = [&](size_t at, const void* bytes, size_t size) {
        std::string copy = good;
        copy.replace(at, size, static_cast<const char*>(bytes), size);
        return copy;
    };
    const uint32_t zero = 0, huge = 0x10000000u, outside = 0x7fff0000u, commonOutside = 0x80000000u | 5000u;
    const int32_t belowVariable = -2;
    const uint8_t one = 1, three = 3;
    const std::string notTerminated = good.substr(0, good.size() - 1) + "x";

    std::string deep;
    for (int i = 0; i < 51; ++i)
        PutRecursiveNode(deep, "T", "n", -1, i < 50 ? 1 : 0);
    std::string wide;
    PutRecursiveNode(wide, "T", "n", -1, 5001);
    std::string negative;
    PutRecursiveNode(negative, "T", "n", -1, -1);
    std::string missingChild;
    PutRecursiveNode(missingChild, "T", "n", -1, 1);
    std::string childBelowVariable;
    PutRecursiveNode(childBelowVariable, "T", "n", -1, 1);
    PutRecursiveNode(childBelowVariable, "int", "x", belowVariable, 0);

    static const size_t kFirstNode = 8;
    static const struct
    {
        const char* what;
        std::string bytes;
        int32_t version;
    } kCases[] = {
        // blob form
        {"empty", std::string(), 17},
        {"header only", good.substr(0, 8), 17},
        {"truncated strings", good.substr(0, good.size() - 1), 17},
        {"no nodes", patched(0, &zero, 4), 17},
        {"node count beyond the data", patched(0, &huge, 4), 17},
        {"string size beyond the data", patched(4, &huge, 4), 17},
        {"root below level 0", patched(kFirstNode + 2, &one, 1), 17},
        {"level jump of two", patched(kFirstNode + 24 + 2, &three, 1), 17},
        {"name outside the strings", patched(kFirstNode + 24 + 8, &outside, 4), 17},
        {"common name outside the table", patched(kFirstNode + 24 + 8, &commonOutside, 4), 17},
        {"byte size below -1", patched(kFirstNode + 24 + 12, &belowVariable, 4), 17},
        {"strings not terminated", notTerminated, 17},
        // recursive form
        {"51 levels", deep, 11},
        {"5001 children", wide, 11},
        {"negative child count", negative, 11},
        {"child missing", missingChild, 11},
        {"child's byte size below -1", childBelowVariable, 11},
        {"text without its zero", std::string("Base"), 11},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        TypeTree tree;
        size_t consumed = 99;
        EXPECT_FALSE(Read(tree, c.bytes, c.version, false, &consumed));
        EXPECT_EQ(consumed, 0u);
        EXPECT_EQ(tree.NodeCount(), 1u);
        EXPECT_TRUE(tree.Strings().empty());
    }
}
