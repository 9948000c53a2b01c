#pragma once
// The description of a class's serialized layout: nodes in pre-order (the
// root first, each node followed by its children and their descendants), the
// tree's own string buffer and, for trees generated from running objects, the
// byte offset of each field in the object.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

// 24 bytes, the same layout in memory and in serialized files.
struct TypeTreeNode
{
    enum : uint8_t
    {
        kIsArray = 0x1, // children are "size" and the element "data"
    };

    uint16_t version;
    uint8_t level;
    uint8_t typeFlags;
    // String offsets: bit 31 set = offset into the common-string table,
    // otherwise into the tree's own strings.
    int32_t typeNameOffset;
    int32_t nameOffset;
    int32_t byteSize; // -1: variable (an array somewhere inside)
    int32_t index;    // announcement order, or -1
    uint32_t metaFlags;

    bool IsArray() const { return (typeFlags & kIsArray) != 0; }
};
static_assert(sizeof(TypeTreeNode) == 24, "type tree nodes are stored as 24-byte records");

constexpr uint32_t kCommonStringOffsetBit = 0x80000000u;
// byteOffsets entries with this bit are offsets into the script instance.
constexpr uint32_t kScriptByteOffsetBit = 0x80000000u;

class TypeTree;
struct StoredStringIndex;

// {tree, node index}; a null tree is the end. Cheap, passed by value.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_Index(0) {}
    TypeTreeIterator(const TypeTree* tree, uint32_t index) : m_Tree(tree), m_Index(index) {}

    bool IsNull() const { return m_Tree == nullptr; }
    explicit operator bool() const { return m_Tree != nullptr; }
    bool operator==(const TypeTreeIterator& other) const { return m_Tree == other.m_Tree && (m_Tree == nullptr || m_Index == other.m_Index); }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

    const TypeTree* GetTree() const { return m_Tree; }
    uint32_t GetIndex() const { return m_Index; }
    const TypeTreeNode& GetNode() const;
    const char* Name() const;
    const char* Type() const;
    int32_t ByteOffset() const;

    TypeTreeIterator FirstChild() const;
    TypeTreeIterator Next() const;
    TypeTreeIterator Father() const;
    // The last of the following siblings, or this node when there are none.
    TypeTreeIterator LastSibling() const;
    // A descendant by a dotted path of field names ("m_Data.x").
    TypeTreeIterator FindChildByPath(const char* path) const;

private:
    const TypeTree* m_Tree;
    uint32_t m_Index;
};

class TypeTree
{
public:
    // One default root node: version 1, level 0, byte size -1, index -1.
    explicit TypeTree(MemLabelId label = kMemTypeTree);
    TypeTree(const TypeTree& other) = default;
    TypeTree& operator=(const TypeTree& other) = default;

    // Back to the content of a new tree; the label is kept.
    void Reset();

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    // Appends a node for a child of `parent` (the caller keeps pre-order).
    TypeTreeIterator AddChildNode(TypeTreeIterator parent);

    void SetTypeName(TypeTreeIterator it, const char* text) { m_Nodes[it.GetIndex()].typeNameOffset = GetStringOffset(text); }
    void SetName(TypeTreeIterator it, const char* text) { m_Nodes[it.GetIndex()].nameOffset = GetStringOffset(text); }
    // The common-string offset (bit 31 set) of a common name, else the offset
    // of the text in this tree's strings, appended when new.
    int32_t GetStringOffset(const char* text);
    // Grows the byte offsets (new entries -1) to cover the node.
    void SetByteOffset(TypeTreeIterator it, int32_t offset);
    // The text of a string offset; "" for an offset outside both buffers.
    const char* GetString(int32_t offset) const;

    // Reads a stored tree from [cursor, end): the blob form (file versions 10
    // and 12 on) or the recursive form (9 and below, and 11), swapping
    // multi-byte values for big-endian files. The cursor moves past the tree.
    // False for a truncated or malformed tree (the tree is then reset).
    bool ReadFromFile(const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap);

    // Structural equality of two subtrees: byte size, version, name, type name
    // and the AlignAfter bit of every node, children pairwise in order.
    static bool IsEqual(TypeTreeIterator a, TypeTreeIterator b);

    TypeTreeNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(uint32_t index) const { return m_Nodes[index]; }
    uint32_t NodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    const dynamic_array<TypeTreeNode>& Nodes() const { return m_Nodes; }
    const dynamic_array<char>& Strings() const { return m_Strings; }
    const dynamic_array<int32_t>& ByteOffsets() const { return m_ByteOffsets; }
    // For readers of stored trees, which check what they fill.
    dynamic_array<TypeTreeNode>& Nodes() { return m_Nodes; }
    dynamic_array<char>& Strings() { return m_Strings; }
    MemLabelId GetMemoryLabel() const { return m_Nodes.get_memory_label(); }

private:
    bool ReadBlobForm(const uint8_t*& cursor, const uint8_t* end, bool swap);
    bool ReadRecursiveForm(const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap, int depth,
                           StoredStringIndex& strings);
    // GetStringOffset for the names of a stored tree, through their index.
    int32_t StoredStringOffset(const char* text, StoredStringIndex& strings);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_Strings;
    dynamic_array<int32_t> m_ByteOffsets;
};

inline const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNode(m_Index);
}
inline const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().nameOffset);
}
inline const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().typeNameOffset);
}
inline TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    const uint32_t next = m_Index + 1;
    if (next < m_Tree->NodeCount() && m_Tree->GetNode(next).level == GetNode().level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}
