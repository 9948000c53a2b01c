#pragma once
// The reading transfer over JSON text. The text is parsed once into a
// document; class code then announces its fields with the same Transfer calls
// it makes to every other transfer kind, and each field is looked up by name
// and converted from whatever kind of node the text holds. A member the text
// lacks leaves its field as it was, members no field asks for are ignored,
// and a renamed field is still found under a former name.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Modules/JSONSerialize/JSONValue.h"
#include "Modules/JSONSerialize/JsonTempAllocator.h"
#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferBase.h"

class SerializedFieldRenames;

class JSONReadTransfer : public TransferBase
{
public:
    // Nesting deeper than this is refused as a parse error (code 16, at the
    // offset after the bracket that went too deep): parsing, destroying and
    // rendering a document each recurse once per level.
    static constexpr uint32_t kMaxNestingDepth = 512;

    // Parses `text` (NUL-terminated), copying its strings: the text may go
    // right after construction. A null text parses as an empty one.
    JSONReadTransfer(const char* text, uint32_t options, MemLabelId label);
    // With `inSitu` the buffer is parsed in place: escapes are decoded into it
    // and the document's strings point into it, so it must outlive the reader
    // unchanged and no longer holds the text as given.
    JSONReadTransfer(char* text, uint32_t options, MemLabelId label, bool inSitu);
    ~JSONReadTransfer();
    JSONReadTransfer(const JSONReadTransfer&) = delete;
    JSONReadTransfer& operator=(const JSONReadTransfer&) = delete;

    static constexpr bool IsReading() { return true; }

    // ---- the parse: the owner decides what an error (or a root that is not
    // an object) means. Code 0 is success, 1-17 are RapidJSON's codes; after
    // an error the root is null.
    int GetParseError() const { return m_ParseError; }
    size_t GetParseErrorOffset() const { return m_ParseErrorOffset; }
    bool HasParseError() const { return m_ParseError != 0; }

    // ---- what class code calls -------------------------------------------
    template<class T>
    void Transfer(T& data, const char* name, uint32_t metaFlags = 0)
    {
        TransferWithTypeString(data, name, SerializeTraits<T>::GetTypeString(), metaFlags);
    }
    // `typeName` becomes the current type name while the value is read, so
    // renames registered for it apply to the value's members.
    template<class T>
    void TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags = 0);
    template<class T>
    void TransferBasicData(T& data)
    {
        ReadBasic(data);
    }
    // A null node empties the container; a node that is neither null nor an
    // array logs "Unexpected node type." and leaves it as it was.
    template<class Container>
    void TransferSTLStyleArray(Container& data, uint32_t metaFlags);
    void TransferSTLStyleArray(core::string& data, uint32_t /*metaFlags*/) { ReadString(data); }
    void Align() {}

    // The layout version the running reader declares (0 until set).
    void SetVersion(int version) { m_ExpectedVersion = version; }
    int GetExpectedVersion() const { return m_ExpectedVersion; }
    // The version stored with the object being read: its "serializedVersion"
    // member (number or decimal text), 1 when it has none. Cached per field.
    int32_t GetDataVersion();

    // True when the last field read was found (and converted).
    bool DidReadLastField() const { return m_DidReadLastField; }
    uint32_t GetCurrentMetaFlags() const { return m_VersionStack.back().metaFlags; }

    // ---- lookups ----------------------------------------------------------
    // Object: the first member with exactly this name (a name is required).
    // Array: the name is ignored; the element at the array cursor, which then
    // advances (null past the last element). Anything else: null.
    const JSONValue* FindChild(const JSONValue* node, const char* name);
    // FindChild, then (with a type name) the former names registered for
    // (typeName, name): the reader's own registry first, then the global one.
    const JSONValue* FindChildOrRenamed(const char* typeName, const JSONValue* node, const char* name);
    const JSONValue* FindInCurrent(const char* name) { return FindChild(m_CurrentNode, name); }

    // Borrowed; consulted before the global registry. Null by default.
    void SetFieldRenames(const SerializedFieldRenames* renames) { m_Renames = renames; }

    // The node whose members the next lookups search (the root at first).
    const JSONValue* GetCurrentNode() const { return m_CurrentNode; }
    const char* GetCurrentTypeName() const { return m_CurrentTypeName; }
    // For code that reads the document with RapidJSON's value interface.
    const JSONDocument& GetDocument() const { return *m_Document; }
    MemLabelId GetMemLabel() const { return m_MemLabel; }

private:
    struct VersionEntry
    {
        int32_t version; // -1: not looked up yet
        uint32_t metaFlags;
        // Fields are most often asked in the members' order: the next lookup
        // in this entry's object tries the member after the last one found
        // first. `earlierNames` holds a bit per name signature of the members
        // before it, so that a name that may also lie there is searched from
        // the first member (the first of equal names is the one read).
        uint32_t memberHint;
        uint64_t earlierNames;
    };

    void Parse(char* text, bool inSitu);

    // Steps of one field: false when nothing is read (skipped, no object to
    // look in, or no such member). On true the child is current and must be
    // closed with EndField.
    bool BeginField(const char* name, const char* typeName, uint32_t metaFlags);
    void EndField(const JSONValue* parentNode, const char* parentTypeName);
    // The element count of the current node as an array (0 for null); false
    // (after logging) for any other kind.
    bool GetArraySize(size_t& count) const;
    static const JSONValue* GetArrayElement(const JSONValue* array, size_t index);
    // FindChildOrRenamed in the current object, trying the member hint first.
    const JSONValue* FindMemberInOrder(const char* name);

    // Converts the current node (any arithmetic type the traits name).
    template<class T>
    void ReadBasic(T& data);
    void ReadString(core::string& data);
    // The elements of the current array node into data[0 .. count).
    template<class T>
    void ReadBasicArray(T* data, size_t count);

    MemLabelId m_MemLabel;
    int32_t m_ExpectedVersion = 0;
    const char* m_CurrentTypeName = nullptr;
    bool m_DidReadLastField = false;
    const JSONValue* m_CurrentNode = nullptr;
    dynamic_array<VersionEntry> m_VersionStack;
    const SerializedFieldRenames* m_Renames = nullptr;
    JsonTempAllocator m_Allocator;
    JSONDocument* m_Document = nullptr; // owned
    // Index of the next element a nameless lookup in an array hands out.
    uint32_t m_ArrayCursor = 0;
    int m_ParseError = 0;
    size_t m_ParseErrorOffset = 0;
};

template<class T>
void JSONReadTransfer::TransferWithTypeString(T& data, const char* name, const char* typeName, uint32_t metaFlags)
{
    const JSONValue* parentNode = m_CurrentNode;
    const char* parentTypeName = m_CurrentTypeName;
    if (!BeginField(name, typeName, metaFlags))
        return;
    SerializeTraits<T>::Transfer(data, *this);
    EndField(parentNode, parentTypeName);
}

template<class Container>
void JSONReadTransfer::TransferSTLStyleArray(Container& data, uint32_t /*metaFlags*/)
{
    using Element = typename Container::value_type;
    size_t count;
    if (!GetArraySize(count))
        return;
    // New elements start value-initialised: zero, or a class's defaults.
    data.resize(count);
    if (count == 0)
        return;

    // Each element node is read in place, with the array's meta flags: a
    // scalar converts directly, a structure looks its members up in it.
    if constexpr (std::is_arithmetic_v<Element>)
    {
        ReadBasicArray(&data[0], count);
    }
    else
    {
        const JSONValue* arrayNode = m_CurrentNode;
        const char* arrayTypeName = m_CurrentTypeName;
        const char* elementTypeName = SerializeTraits<Element>::GetTypeString();
        for (size_t i = 0; i < count; ++i)
        {
            m_CurrentNode = GetArrayElement(arrayNode, i);
            m_CurrentTypeName = elementTypeName;
            // Elements share the array's entry (its meta flags) but each
            // stores its own serializedVersion: the cached one is dropped.
            m_VersionStack.back().version = -1;
            m_VersionStack.back().memberHint = 0;
            m_VersionStack.back().earlierNames = 0;
            SerializeTraits<Element>::Transfer(data[i], *this);
        }
        m_CurrentNode = arrayNode;
        m_CurrentTypeName = arrayTypeName;
    }
}
