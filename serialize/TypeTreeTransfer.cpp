#include "serialize/TypeTreeTransfer.h"

#include "Runtime/Logging/LogAssert.h"
#include "serialize/StreamingInfo.h"

TypeTreeTransfer::TypeTreeTransfer(TypeTree& tree, uint32_t options, const void* objectAddress, int32_t objectSize)
    : TransferBase(options)
    , m_Tree(tree)
    , m_Current(kNoNode)
    , m_ObjectAddress(static_cast<const char*>(objectAddress))
    , m_ObjectSize(objectSize)
    , m_ScriptAddress(nullptr)
    , m_ScriptSize(0)
    , m_NextIndex(0)
{
}

void TypeTreeTransfer::SetScriptInstance(const void* address, int32_t size)
{
    m_ScriptAddress = static_cast<const char*>(address);
    m_ScriptSize = size;
}

void TypeTreeTransfer::BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags)
{
    TypeTreeIterator node;
    if (m_Current == kNoNode)
    {
        node = m_Tree.Root();
        m_Tree.GetNode(0).metaFlags = metaFlags;
    }
    else
    {
        uint32_t inherited = m_Tree.GetNode(m_Current).metaFlags;
        node = m_Tree.AddChildNode(TypeTreeIterator(&m_Tree, m_Current));
        // Flags pass to every descendant; the aligned-child marker does not.
        m_Tree.GetNode(node.GetIndex()).metaFlags = (metaFlags | inherited) & ~TransferMetaFlags::ChildAligned;
    }

    m_Tree.SetTypeName(node, typeName);
    m_Tree.SetName(node, name);
    TypeTreeNode& record = m_Tree.GetNode(node.GetIndex());
    record.byteSize = 0;
    if ((record.metaFlags & TransferMetaFlags::OptionalIndex) && HasOption(TransferOptions::SkipOptionalIndices))
        record.index = -1;
    else
        record.index = m_NextIndex++;

    if (address != nullptr && m_ObjectAddress != nullptr)
    {
        // Whole pointer differences: a field far away must not wrap into range.
        const char* at = static_cast<const char*>(address);
        intptr_t d = reinterpret_cast<intptr_t>(at) - reinterpret_cast<intptr_t>(m_ObjectAddress);
        intptr_t ds = reinterpret_cast<intptr_t>(at) - reinterpret_cast<intptr_t>(m_ScriptAddress);
        if (d >= 0 && d < m_ObjectSize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(d));
        else if (m_ScriptAddress != nullptr && ds >= 0 && ds < m_ScriptSize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(static_cast<uint32_t>(ds) | kScriptByteOffsetBit));
    }
    m_Current = node.GetIndex();
}

void TypeTreeTransfer::EndField()
{
    BRUME_ASSERT(m_Current != kNoNode);
    TypeTreeIterator father = TypeTreeIterator(&m_Tree, m_Current).Father();
    if (father.IsNull())
    {
        m_Current = kNoNode;
        return;
    }
    const TypeTreeNode& child = m_Tree.GetNode(m_Current);
    TypeTreeNode& parent = m_Tree.GetNode(father.GetIndex());
    if (parent.byteSize == -1 || child.byteSize == -1)
        parent.byteSize = -1;
    else
        parent.byteSize += child.byteSize;
    if (child.metaFlags & TransferMetaFlags::ChildAligned)
        parent.metaFlags |= TransferMetaFlags::ChildAligned;
    m_Current = father.GetIndex();
}

void TypeTreeTransfer::BeginArray(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    GetActiveNode().typeFlags = TypeTreeNode::kIsArray;
    BeginField(COMMON_STRING(size), COMMON_STRING(int), countAddress, 0);
    GetActiveNode().byteSize = 4;
    EndField();
}

void TypeTreeTransfer::EndFieldVariableSize()
{
    GetActiveNode().byteSize = -1;
    EndField();
}

void TypeTreeTransfer::Align()
{
    if (m_Current == kNoNode)
        return;
    TypeTreeIterator first = TypeTreeIterator(&m_Tree, m_Current).FirstChild();
    if (first.IsNull())
        return;
    m_Tree.GetNode(first.LastSibling().GetIndex()).metaFlags |= TransferMetaFlags::AlignAfter;
    GetActiveNode().metaFlags |= TransferMetaFlags::ChildAligned;
}

void TypeTreeTransfer::SetVersion(int version)
{
    GetActiveNode().version = static_cast<uint16_t>(version);
}

void TypeTreeTransfer::TransferTypelessData(const char* name, uint32_t metaFlags)
{
    BeginArray(name, COMMON_STRING(TypelessData), nullptr, metaFlags);
    BeginField(COMMON_STRING(data), COMMON_STRING(UInt8), nullptr, metaFlags);
    GetActiveNode().byteSize = 1;
    EndField();
    EndFieldVariableSize();
    Align();
}

void TypeTreeTransfer::TransferStreamingInfo(const char* name, StreamingInfo& info)
{
    BeginField(name, "StreamingInfo", &info, 0);
    Transfer(info.offset, "offset");
    Transfer(info.size, COMMON_STRING(size));
    Transfer(info.path, "path");
    EndField();
}
