#include "Modules/JSONSerialize/JsonWriteTransfer.h"

#include <cmath>
#include <cstring>
#include <type_traits>

#include <rapidjson/prettywriter.h>
#include <rapidjson/writer.h>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Modules/JSONSerialize/JSONTransferFlags.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
constexpr unsigned kIndentCount = 4;
// The longest text dtoa writes ("-1.2345678901234567e-308").
constexpr size_t kMaxDoubleText = 25;

// The renderer's output: temporary bytes, capacity doubled when full.
class JsonOutputStream
{
public:
    typedef char Ch;

    JsonOutputStream() : m_Bytes(kMemTempAlloc) {}

    void Put(char c)
    {
        if (m_Cursor == m_End)
            Grow(1);
        *m_Cursor++ = c;
    }
    // After Reserve(n), n bytes go in without a test.
    void PutUnsafe(char c) { *m_Cursor++ = c; }
    void Reserve(size_t count)
    {
        if (static_cast<size_t>(m_End - m_Cursor) < count)
            Grow(count);
    }
    void Flush() {}
    // Grisu2's shortest digits, laid out as RapidJSON's writers do.
    void PutDouble(double d)
    {
        Reserve(kMaxDoubleText);
        m_Cursor = rapidjson::internal::dtoa(d, m_Cursor);
    }

    const char* Data() const { return m_Bytes.data(); }
    size_t Size() const { return static_cast<size_t>(m_Cursor - m_Bytes.data()); }

private:
    void Grow(size_t count)
    {
        const size_t size = Size();
        size_t capacity = m_Bytes.size() * 2;
        if (capacity < size + count)
            capacity = size + count;
        m_Bytes.resize_uninitialized(capacity);
        m_Cursor = m_Bytes.data() + size;
        m_End = m_Bytes.data() + capacity;
    }

    dynamic_array<char> m_Bytes; // all of it is capacity; Size() bytes are used
    char* m_Cursor = nullptr;
    char* m_End = nullptr;
};

// Found by argument-dependent lookup from RapidJSON's writers.
inline void PutReserve(JsonOutputStream& stream, size_t count)
{
    stream.Reserve(count);
}
inline void PutUnsafe(JsonOutputStream& stream, char c)
{
    stream.PutUnsafe(c);
}

using CompactWriterBase =
    rapidjson::Writer<JsonOutputStream, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempAllocator>;
using IndentedWriterBase =
    rapidjson::PrettyWriter<JsonOutputStream, rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempAllocator>;

// The text of a double that Grisu2 does not give: NaN and the infinities as
// literals (this RapidJSON's pretty writer cannot be given write flags), and
// zero of either sign as 0.0. Null for every other value.
const char* SpecialDoubleText(double d)
{
    if (std::isnan(d))
        return "NaN";
    if (std::isinf(d))
        return d > 0 ? "Infinity" : "-Infinity";
    if (d == 0.0)
        return "0.0";
    return nullptr;
}

// Both writers put a double's digits straight into the stream.
template<class Base>
class JsonTextWriter : public Base
{
public:
    JsonTextWriter(JsonOutputStream& stream, JsonTempAllocator* allocator) : Base(stream, allocator) {}
    bool Double(double d)
    {
        if (const char* text = SpecialDoubleText(d))
            return Base::RawValue(text, std::strlen(text), rapidjson::kNumberType);
        if constexpr (std::is_same_v<Base, IndentedWriterBase>)
            this->PrettyPrefix(rapidjson::kNumberType);
        else
            this->Prefix(rapidjson::kNumberType);
        this->os_->PutDouble(d);
        return this->EndValue(true);
    }
};

using CompactWriter = JsonTextWriter<CompactWriterBase>;
using IndentedWriter = JsonTextWriter<IndentedWriterBase>;
}

JsonWriteTransfer::JsonWriteTransfer(uint32_t options) : TransferBase(options)
{
    m_Document = BRUME_NEW(JSONDocument, kMemTempAlloc)(rapidjson::kObjectType, &m_Allocator,
                                                         kJSONDocumentStackCapacity, &m_Allocator);
    m_CurrentNode = m_Document;
}

JsonWriteTransfer::~JsonWriteTransfer()
{
    BRUME_DELETE(m_Document, kMemTempAlloc);
}

// ---------------------------------------------------------------- the field protocol

bool JsonWriteTransfer::OmitsField(uint32_t metaFlags) const
{
    return (metaFlags & JSONTransferFlags::OmittableField) != 0 && HasOption(JSONTransferFlags::OmitFlaggedFields);
}

JSONValue* JsonWriteTransfer::BeginField(const char* name, uint32_t metaFlags)
{
    m_MetaFlagStack.Push(metaFlags);
    JSONValue* parent = m_CurrentNode;
    // The node is made where it will stay, so it is filled without a move;
    // only a parent that cannot hold it gets a detached node, dropped at
    // EndField. Nothing is added to the parent while its child is filled.
    if (parent->IsArray())
    {
        parent->PushBack(JSONValue(rapidjson::kObjectType), m_Allocator);
        m_CurrentNode = &(*parent)[parent->Size() - 1];
    }
    else if (parent->IsObject())
    {
        const char* memberName = name != nullptr ? name : "";
        JSONValue key(memberName, static_cast<rapidjson::SizeType>(std::strlen(memberName)), m_Allocator);
        parent->AddMember(key, JSONValue(rapidjson::kObjectType), m_Allocator);
        m_CurrentNode = &(parent->MemberEnd() - 1)->value;
    }
    else
    {
        m_CurrentNode = BRUME_NEW(JSONValue, kMemTempAlloc)(rapidjson::kObjectType);
    }
    return parent;
}

void JsonWriteTransfer::EndField(JSONValue* parent)
{
    if (!parent->IsArray() && !parent->IsObject())
    {
        LOG_ERROR("Unexpected node type.");
        BRUME_DELETE(m_CurrentNode, kMemTempAlloc);
    }
    m_MetaFlagStack.Pop();
    m_CurrentNode = parent;
}

void JsonWriteTransfer::AttachNode(JSONValue* parent, const char* name, JSONValue& node)
{
    if (parent->IsArray())
    {
        parent->PushBack(node, m_Allocator);
    }
    else if (parent->IsObject())
    {
        const char* memberName = name != nullptr ? name : "";
        JSONValue key(memberName, static_cast<rapidjson::SizeType>(std::strlen(memberName)), m_Allocator);
        parent->AddMember(key, node, m_Allocator);
    }
    else
    {
        LOG_ERROR("Unexpected node type.");
        node.SetNull();
    }
}

void JsonWriteTransfer::WriteVersion(int version)
{
    char text[256];
    FormatToBuffer(text, sizeof(text), "%d", version);
    JSONValue node(text, static_cast<rapidjson::SizeType>(std::strlen(text)), m_Allocator);
    AttachNode(m_CurrentNode, "serializedVersion", node);
}

void JsonWriteTransfer::SetCurrentString(const char* text)
{
    if (text == nullptr)
        text = "";
    m_CurrentNode->SetString(text, static_cast<rapidjson::SizeType>(std::strlen(text)), m_Allocator);
}

void JsonWriteTransfer::SetCurrentArray(size_t reserve)
{
    m_CurrentNode->SetArray();
    m_CurrentNode->Reserve(static_cast<rapidjson::SizeType>(reserve), m_Allocator);
}

void JsonWriteTransfer::TransferSTLStyleArray(core::string& data, uint32_t /*metaFlags*/)
{
    SetCurrentString(data.c_str());
}

// ---------------------------------------------------------------- values

void JsonWriteTransfer::WriteBasic(bool data)
{
    m_CurrentNode->SetBool(data);
}

void JsonWriteTransfer::WriteBasic(char data)
{
    m_CurrentNode->SetInt(data);
}

void JsonWriteTransfer::WriteBasic(signed char data)
{
    m_CurrentNode->SetInt(data);
}

void JsonWriteTransfer::WriteBasic(unsigned char data)
{
    if ((GetCurrentMetaFlags() & JSONTransferFlags::ByteIsBoolean) != 0)
        m_CurrentNode->SetBool(data != 0);
    else
        m_CurrentNode->SetUint(data);
}

void JsonWriteTransfer::WriteBasic(short data)
{
    m_CurrentNode->SetInt(data);
}

void JsonWriteTransfer::WriteBasic(unsigned short data)
{
    m_CurrentNode->SetUint(data);
}

void JsonWriteTransfer::WriteBasic(int data)
{
    m_CurrentNode->SetInt(data);
}

void JsonWriteTransfer::WriteBasic(unsigned int data)
{
    m_CurrentNode->SetUint(data);
}

void JsonWriteTransfer::WriteInt64(int64_t data)
{
    // Two lowercase hex digits per byte, in memory order.
    char hex[17];
    BytesToHex(&data, sizeof(data), hex);
    hex[16] = 0;
    m_CurrentNode->SetString(hex, 16, m_Allocator);
}

void JsonWriteTransfer::WriteBasic(long data)
{
    WriteBasic(static_cast<long long>(data));
}

void JsonWriteTransfer::WriteBasic(unsigned long data)
{
    WriteBasic(static_cast<unsigned long long>(data));
}

void JsonWriteTransfer::WriteBasic(long long data)
{
    if ((GetCurrentMetaFlags() & JSONTransferFlags::Int64AsHexString) != 0)
        WriteInt64(data);
    else
        m_CurrentNode->SetInt64(data);
}

void JsonWriteTransfer::WriteBasic(unsigned long long data)
{
    if ((GetCurrentMetaFlags() & JSONTransferFlags::Int64AsHexString) != 0)
        WriteInt64(static_cast<int64_t>(data));
    else
        m_CurrentNode->SetUint64(data);
}

void JsonWriteTransfer::WriteBasic(float data)
{
    m_CurrentNode->SetDouble(static_cast<double>(data));
}

void JsonWriteTransfer::WriteBasic(double data)
{
    m_CurrentNode->SetDouble(data);
}

template<class T>
void JsonWriteTransfer::WriteBasicArray(const T* data, size_t count, uint32_t metaFlags)
{
    m_MetaFlagStack.Push(metaFlags);
    JSONValue* arrayNode = m_CurrentNode;
    for (size_t i = 0; i < count; ++i)
    {
        arrayNode->PushBack(JSONValue(), m_Allocator);
        m_CurrentNode = &(*arrayNode)[arrayNode->Size() - 1];
        WriteBasic(data[i]);
    }
    m_CurrentNode = arrayNode;
    m_MetaFlagStack.Pop();
}

template void JsonWriteTransfer::WriteBasicArray(const bool*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const char*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const signed char*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const unsigned char*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const short*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const unsigned short*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const int*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const unsigned int*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const long*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const unsigned long*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const long long*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const unsigned long long*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const float*, size_t, uint32_t);
template void JsonWriteTransfer::WriteBasicArray(const double*, size_t, uint32_t);

// ---------------------------------------------------------------- rendering

void JsonWriteTransfer::OutputToString(core::string& destination, uint32_t outputOptions) const
{
    JsonOutputStream stream;
    JsonTempAllocator stackAllocator;
    if ((outputOptions & kOutputIndented) != 0)
    {
        IndentedWriter writer(stream, &stackAllocator);
        writer.SetIndent(' ', kIndentCount);
        m_Document->Accept(writer);
    }
    else
    {
        CompactWriter writer(stream, &stackAllocator);
        m_Document->Accept(writer);
    }
    destination.assign(stream.Data(), stream.Size());
}
