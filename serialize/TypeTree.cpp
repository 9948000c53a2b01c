#include "serialize/TypeTree.h"

#include <cstring>

#include "serialize/CommonStrings.h"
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

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    uint32_t next = m_Index + 1;
    if (next < m_Tree->NodeCount() && m_Tree->GetNode(next).level == GetNode().level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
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
