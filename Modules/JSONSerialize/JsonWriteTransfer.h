#pragma once
// The writing transfer into JSON. Class code announces its fields with the
// same Transfer calls it makes to every other transfer kind; each field
// becomes a node of an in-memory document whose root is an object, and the
// finished document is rendered as compact or indented text.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Modules/JSONSerialize/JSONValue.h"
#include "Modules/JSONSerialize/JsonTempAllocator.h"
#include "Runtime/Containers/ContainersFwd.h"
#include "serialize/CommonStrings.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"
#include "serialize/TransferMetaFlags.h"

class JsonWriteTransfer : public TransferBase
{
public:
    // OutputToString options.
    enum : uint32_t
    {
        kOutputCompact = 0,
        kOutputIndented = 1,
    };

    explicit JsonWriteTransfer(uint32_t options);
    ~JsonWriteTransfer();
    JsonWriteTransfer(const JsonWriteTransfer&) = delete;
    JsonWriteTransfer& operator=(const JsonWriteTransfer&) = delete;

    static constexpr bool IsWriting() { return true; }

    // ---- what class code calls -------------------------------------------
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    // Members of an object node come out in the order written; under an array
    // node the name is dropped and the value appended.
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0);
    template<class T>
    void TransferBasicData(T& data)
    {
        WriteBasic(data);
    }
    // The node becomes an array of the elements, each written as a field.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags);
    void TransferSTLStyleArray(core::string& data, uint32_t metaFlags);
    void Align() {}

    // Class code declares its layout version before its first field; the text
    // keeps it as the member "serializedVersion", a decimal string.
    void SetVersion(int version) { WriteVersion(version); }
    void WriteVersion(int version);

    // The current node becomes a string: a copy of `text` up to its NUL.
    void SetCurrentString(const char* text);
    // Moves `node` to the end of an array parent, or appends it under a copy
    // of `name` to an object parent (duplicates are not checked). Any other
    // parent logs "Unexpected node type." and drops the node.
    void AttachNode(JSONValue* parent, const char* name, JSONValue& node);

    // Replaces `destination` with the document as text; kOutputIndented
    // puts every member and element on its own line, 4 spaces per level.
    // NaN and the infinities are written as NaN, Infinity and -Infinity.
    void OutputToString(core::string& destination, uint32_t outputOptions) const;

    // The node the next field is attached to (the root at first).
    JSONValue* GetCurrentNode() { return m_CurrentNode; }
    uint32_t GetCurrentMetaFlags() const { return m_MetaFlagStack.Current(); }
    const JSONDocument& GetDocument() const { return *m_Document; }

private:
    bool OmitsField(uint32_t metaFlags) const;
    // Opens the field's node (an empty object) in place under the current
    // node and makes it current; returns the parent for EndField.
    JSONValue* BeginField(const char* name, uint32_t metaFlags);
    void EndField(JSONValue* parent);
    void SetCurrentArray(size_t reserve);

    void WriteBasic(bool data);
    void WriteBasic(char data);
    void WriteBasic(signed char data);
    void WriteBasic(unsigned char data);
    void WriteBasic(short data);
    void WriteBasic(unsigned short data);
    void WriteBasic(int data);
    void WriteBasic(unsigned int data);
    void WriteBasic(long data);
    void WriteBasic(unsigned long data);
    void WriteBasic(long long data);
    void WriteBasic(unsigned long long data);
    void WriteBasic(float data);
    void WriteBasic(double data);
    void WriteInt64(int64_t data);
    // Appends each value to the current array node, as Transfer would.
    template<class T>
    void WriteBasicArray(const T* data, size_t count, uint32_t metaFlags);

    TransferMetaFlags m_MetaFlagStack;
    JSONValue* m_CurrentNode = nullptr;
    JsonTempAllocator m_Allocator;
    JSONDocument* m_Document = nullptr; // owned
};

template<class T>
void JsonWriteTransfer::TransferWithTypeString(T& data, const char* name, const char* /*typeName*/, uint32_t metaFlags)
{
    if (OmitsField(metaFlags))
        return;
    JSONValue* parent = BeginField(name, metaFlags);
    SerializeTraits<T>::Transfer(data, *this);
    EndField(parent);
}

template<class Container>
void JsonWriteTransfer::TransferSTLStyleArray(Container& data, uint32_t metaFlags)
{
    using Element = typename Container::value_type;
    SetCurrentArray(data.size());
    if constexpr (std::is_arithmetic_v<Element>)
    {
        if (!data.empty() && !OmitsField(metaFlags))
            WriteBasicArray(&data[0], data.size(), metaFlags);
    }
    else
    {
        for (auto& element : data)
            Transfer(element, COMMON_STRING(data), metaFlags);
    }
}
