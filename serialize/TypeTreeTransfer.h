#pragma once
// The transfer kind that describes: each announced field becomes a node of a
// type tree (name, type name, byte size, version, meta flags, index) and, when
// its address lies in the object or its script instance, gets a byte offset.
#include <cstdint>

#include "serialize/CommonStrings.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"
#include "serialize/TypeTree.h"

struct StreamingInfo;

class TypeTreeTransfer : public TransferBase
{
public:
    // `tree` is borrowed and filled from its root node on.
    TypeTreeTransfer(TypeTree& tree, uint32_t options, const void* objectAddress, int32_t objectSize);
    // Fields inside this range get byte offsets with bit 31 set.
    void SetScriptInstance(const void* address, int32_t size);

    // --- the field protocol ------------------------------------------------
    void BeginField(const char* name, const char* typeName, const void* address, uint32_t metaFlags);
    void EndField();
    // An "Array" node with its "int" "size" child; the element follows as one
    // field named "data", then EndFieldVariableSize.
    void BeginArray(const char* name, const char* typeName, const void* countAddress, uint32_t metaFlags);
    void EndFieldVariableSize();
    // Marks the last child of the current node AlignAfter.
    void Align();
    void SetVersion(int version);
    // The node being announced; class code may change its byte size and flags.
    TypeTreeNode& GetActiveNode() { return m_Tree.GetNode(m_Current); }
    bool HasActiveNode() const { return m_Current != kNoNode; }

    void TransferTypelessData(const char* name, uint32_t metaFlags);
    void TransferStreamingInfo(const char* name, StreamingInfo& info);

    // --- what class code calls ---------------------------------------------
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0)
    {
        BeginField(name, typeName, &data, metaFlags);
        SerializeTraits<T>::Transfer(data, *this);
        EndField();
    }
    template<class T>
    void TransferBasicData(T& /*data*/)
    {
        GetActiveNode().byteSize = static_cast<int32_t>(sizeof(T));
    }
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags);
    // Opens the "Base" root typed by the class name around the object's fields.
    template<class T>
    void TransferRoot(T& object, const char* className)
    {
        BeginField(COMMON_STRING(Base), className, nullptr, 0);
        object.Transfer(*this);
        EndField();
    }
    void TransferTypelessDataHeader(const char* name, uint32_t& /*length*/, uint32_t metaFlags = 0)
    {
        TransferTypelessData(name, metaFlags);
    }
    void TransferTypelessDataContent(uint32_t /*length*/, void* /*data*/) {}

    TypeTree& GetTypeTree() { return m_Tree; }

private:
    static constexpr uint32_t kNoNode = 0xFFFFFFFFu;

    TypeTree& m_Tree;
    uint32_t m_Current;
    const char* m_ObjectAddress;
    int32_t m_ObjectSize;
    const char* m_ScriptAddress;
    int32_t m_ScriptSize;
    int32_t m_NextIndex;
};

template<class Container>
void TypeTreeTransfer::TransferSTLStyleArray(Container& /*data*/, uint32_t metaFlags)
{
    using Element = typename Container::value_type;
    BeginArray(COMMON_STRING(Array), COMMON_STRING(Array), nullptr, metaFlags);
    // Announced on a stand-in: it lies outside the object, so no byte offset.
    Element element{};
    Transfer(element, COMMON_STRING(data));
    EndFieldVariableSize();
}
