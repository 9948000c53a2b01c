#include "serialize/TypeTree.h"

#include <cstring>

#include "Runtime/Containers/HashFunctions.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/CommonStrings.h"
#include "serialize/StoredBytes.h"
#include "serialize/TransferMetaFlags.h"

namespace
{
TypeTreeNode DefaultNode(uint8_t level)
{
    TypeTreeNode node;
    node.version = 1;
    node.level = level;
    node.typeFlags = 0;
    node.typeNameOffset = 0;
    node.nameOffset = 0;
    node.byteSize = -1;
    node.index = -1;
    node.metaFlags = 0;
    return node;
}
} // namespace

// ---------------------------------------------------------------- TypeTree

TypeTree::TypeTree(MemLabelId label) : m_Nodes(label), m_Strings(label), m_ByteOffsets(label)
{
    m_Nodes.push_back(DefaultNode(0));
}

void TypeTree::Reset()
{
    m_Nodes.clear();
    m_Strings.clear();
    m_ByteOffsets.clear();
    m_Nodes.push_back(DefaultNode(0));
}

TypeTreeIterator TypeTree::AddChildNode(TypeTreeIterator parent)
{
    uint8_t level = static_cast<uint8_t>(m_Nodes[parent.GetIndex()].level + 1);
    m_Nodes.push_back(DefaultNode(level));
    return TypeTreeIterator(this, static_cast<uint32_t>(m_Nodes.size() - 1));
}

int32_t TypeTree::GetStringOffset(const char* text)
{
    if (const char* common = CommonStrings::Find(text))
        return static_cast<int32_t>(kCommonStringOffsetBit | static_cast<uint32_t>(common - CommonStrings::kBuffer));

    size_t length = std::strlen(text);
    const char* strings = m_Strings.data();
    size_t size = m_Strings.size();
    for (size_t at = 0; at < size;)
    {
        size_t here = std::strlen(strings + at);
        if (here == length && std::memcmp(strings + at, text, length) == 0)
            return static_cast<int32_t>(at);
        at += here + 1;
    }
    m_Strings.insert(m_Strings.end(), text, text + length + 1);
    return static_cast<int32_t>(size);
}

void TypeTree::SetByteOffset(TypeTreeIterator it, int32_t offset)
{
    uint32_t index = it.GetIndex();
    if (m_ByteOffsets.size() <= index)
        m_ByteOffsets.resize(index + 1, -1);
    m_ByteOffsets[index] = offset;
}

const char* TypeTree::GetString(int32_t offset) const
{
    uint32_t value = static_cast<uint32_t>(offset);
    if (value & kCommonStringOffsetBit)
    {
        value &= ~kCommonStringOffsetBit;
        return value < CommonStrings::kBufferSize ? CommonStrings::kBuffer + value : "";
    }
    // Own strings always end in a zero byte (stored trees are checked when read).
    return value < m_Strings.size() ? m_Strings.data() + value : "";
}

bool TypeTree::IsEqual(TypeTreeIterator a, TypeTreeIterator b)
{
    const TypeTreeNode& na = a.GetNode();
    const TypeTreeNode& nb = b.GetNode();
    if (na.byteSize != nb.byteSize || na.version != nb.version)
        return false;
    if ((na.metaFlags & TransferMetaFlags::AlignAfter) != (nb.metaFlags & TransferMetaFlags::AlignAfter))
        return false;
    if (!CommonStrings::Equals(a.Name(), b.Name()) || !CommonStrings::Equals(a.Type(), b.Type()))
        return false;

    TypeTreeIterator ca = a.FirstChild(), cb = b.FirstChild();
    for (; !ca.IsNull() && !cb.IsNull(); ca = ca.Next(), cb = cb.Next())
    {
        if (!IsEqual(ca, cb))
            return false;
    }
    return ca.IsNull() && cb.IsNull();
}

// ---------------------------------------------------------------- TypeTreeIterator

int32_t TypeTreeIterator::ByteOffset() const
{
    const dynamic_array<int32_t>& offsets = m_Tree->ByteOffsets();
    return m_Index < offsets.size() ? offsets[m_Index] : -1;
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    uint8_t level = GetNode().level;
    for (uint32_t i = m_Index + 1, count = m_Tree->NodeCount(); i < count; ++i)
    {
        uint8_t l = m_Tree->GetNode(i).level;
        if (l == level)
            return TypeTreeIterator(m_Tree, i);
        if (l < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Father() const
{
    uint8_t level = GetNode().level;
    for (uint32_t i = m_Index; i-- > 0;)
    {
        if (m_Tree->GetNode(i).level + 1 == level)
            return TypeTreeIterator(m_Tree, i);
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator last = *this;
    for (TypeTreeIterator it = Next(); !it.IsNull(); it = it.Next())
        last = it;
    return last;
}

TypeTreeIterator TypeTreeIterator::FindChildByPath(const char* path) const
{
    const char* dot = std::strchr(path, '.');
    size_t length = dot != nullptr ? static_cast<size_t>(dot - path) : std::strlen(path);
    for (TypeTreeIterator child = FirstChild(); !child.IsNull(); child = child.Next())
    {
        const char* name = child.Name();
        if (std::strncmp(name, path, length) == 0 && name[length] == 0)
            return dot != nullptr ? child.FindChildByPath(dot + 1) : child;
    }
    return TypeTreeIterator();
}

// ---------------------------------------------------------------- stored trees

// The own strings of a tree being read, by the hash of their text: a long
// stored tree must not scan its whole string buffer for every name.
struct StoredStringIndex
{
    core::hash_map<uint32_t, int32_t> offsetByHash{kMemTempAlloc};
};

namespace
{
// Recursive-form limits: deeper or wider trees are refused.
constexpr int kMaxStoredDepth = 50;
constexpr int32_t kMaxStoredChildren = 5000;

} // namespace

bool TypeTree::ReadFromFile(const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap)
{
    Reset();
    const uint8_t* at = cursor;
    bool blobForm = fileVersion >= 12 || fileVersion == 10;
    bool ok;
    if (blobForm)
        ok = ReadBlobForm(at, end, swap);
    else
    {
        StoredStringIndex strings;
        ok = ReadRecursiveForm(at, end, fileVersion, swap, 0, strings);
    }
    if (!ok)
    {
        Reset();
        return false;
    }
    cursor = at;
    return true;
}

bool TypeTree::ReadBlobForm(const uint8_t*& cursor, const uint8_t* end, bool swap)
{
    uint32_t nodeCount = 0, stringSize = 0;
    if (!ReadStoredValue(cursor, end, swap, nodeCount) || !ReadStoredValue(cursor, end, swap, stringSize))
        return false;
    uint64_t needed = uint64_t(nodeCount) * sizeof(TypeTreeNode) + stringSize;
    if (nodeCount == 0 || needed > uint64_t(end - cursor))
        return false;

    m_Nodes.resize_uninitialized(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i)
    {
        TypeTreeNode& n = m_Nodes[i];
        ReadStoredValue(cursor, end, swap, n.version);
        ReadStoredValue(cursor, end, false, n.level);
        ReadStoredValue(cursor, end, false, n.typeFlags);
        ReadStoredValue(cursor, end, swap, n.typeNameOffset);
        ReadStoredValue(cursor, end, swap, n.nameOffset);
        ReadStoredValue(cursor, end, swap, n.byteSize);
        ReadStoredValue(cursor, end, swap, n.index);
        ReadStoredValue(cursor, end, swap, n.metaFlags);
        // One root, then pre-order: a node is at most one level below the one before it.
        bool levelOk = i == 0 ? n.level == 0 : n.level >= 1 && n.level <= m_Nodes[i - 1].level + 1;
        // -1 marks a variable size; nothing smaller means anything.
        if (!levelOk || n.byteSize < -1)
            return false;
    }
    m_Strings.assign(reinterpret_cast<const char*>(cursor), reinterpret_cast<const char*>(cursor) + stringSize);
    cursor += stringSize;
    // Every name of the tree's own buffer must end inside it.
    if (stringSize > 0 && m_Strings[stringSize - 1] != 0)
        return false;
    for (const TypeTreeNode& n : m_Nodes)
    {
        for (int32_t offset : {n.typeNameOffset, n.nameOffset})
        {
            const uint32_t raw = static_cast<uint32_t>(offset);
            const bool common = (raw & kCommonStringOffsetBit) != 0;
            if (common ? (raw & ~kCommonStringOffsetBit) >= CommonStrings::kBufferSize : raw >= stringSize)
                return false;
        }
    }
    return true;
}

int32_t TypeTree::StoredStringOffset(const char* text, StoredStringIndex& strings)
{
    if (CommonStrings::Find(text) != nullptr)
        return GetStringOffset(text);
    const uint32_t hash = FNV1aHash32(text);
    auto found = strings.offsetByHash.find(hash);
    if (found == strings.offsetByHash.end())
    {
        // Every own string's hash is in the index: the text is new.
        const int32_t offset = static_cast<int32_t>(m_Strings.size());
        m_Strings.insert(m_Strings.end(), text, text + std::strlen(text) + 1);
        strings.offsetByHash.insert(hash, offset);
        return offset;
    }
    if (std::strcmp(m_Strings.data() + found->second, text) == 0)
        return found->second;
    // Another text with the same hash.
    return GetStringOffset(text);
}

bool TypeTree::ReadRecursiveForm(const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap, int depth,
                                 StoredStringIndex& strings)
{
    if (depth >= kMaxStoredDepth)
    {
        LOG_ERROR("Fatal error while reading file. Header is invalid!");
        return false;
    }
    const char* type = ReadStoredText(cursor, end);
    const char* name = type != nullptr ? ReadStoredText(cursor, end) : nullptr;
    if (name == nullptr)
        return false;
    int32_t byteSize = 0, unused = 0, index = -1, typeFlags = 0, version = 0, metaFlags = 0, childCount = 0;
    bool ok = ReadStoredValue(cursor, end, swap, byteSize);
    if (ok && fileVersion == 2)
        ok = ReadStoredValue(cursor, end, swap, unused);
    if (ok && fileVersion != 3)
        ok = ReadStoredValue(cursor, end, swap, index);
    ok = ok && ReadStoredValue(cursor, end, swap, typeFlags) && ReadStoredValue(cursor, end, swap, version);
    if (ok && fileVersion != 3)
        ok = ReadStoredValue(cursor, end, swap, metaFlags);
    ok = ok && ReadStoredValue(cursor, end, swap, childCount);
    if (ok && childCount > kMaxStoredChildren)
        LOG_ERROR("Fatal error while reading file. Header is invalid!");
    // As in the blob form: -1 marks a variable size, nothing smaller means anything.
    if (!ok || childCount < 0 || childCount > kMaxStoredChildren || byteSize < -1)
        return false;

    // Older files name the 32-bit integers differently.
    if (std::strcmp(type, "SInt32") == 0)
        type = COMMON_STRING(int);
    else if (std::strcmp(type, "UInt32") == 0)
        type = COMMON_STRING(unsigned_int);

    // Pre-order: the node, then its children one level deeper.
    uint32_t at = 0;
    if (depth > 0)
    {
        m_Nodes.push_back(DefaultNode(static_cast<uint8_t>(depth)));
        at = static_cast<uint32_t>(m_Nodes.size() - 1);
    }
    TypeTreeNode& n = m_Nodes[at];
    n.byteSize = byteSize;
    n.index = index;
    n.typeFlags = static_cast<uint8_t>(typeFlags);
    n.version = static_cast<uint16_t>(version);
    n.metaFlags = static_cast<uint32_t>(metaFlags);
    int32_t typeOffset = StoredStringOffset(type, strings);
    int32_t nameOffset = StoredStringOffset(name, strings);
    m_Nodes[at].typeNameOffset = typeOffset;
    m_Nodes[at].nameOffset = nameOffset;

    for (int32_t i = 0; i < childCount; ++i)
    {
        if (!ReadRecursiveForm(cursor, end, fileVersion, swap, depth + 1, strings))
            return false;
    }
    return true;
}
