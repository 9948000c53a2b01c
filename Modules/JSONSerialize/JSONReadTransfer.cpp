#include "Modules/JSONSerialize/JSONReadTransfer.h"

#include <cstdio>
#include <cstring>

#include "Modules/JSONSerialize/JSONDocument.h"
#include "Modules/JSONSerialize/JSONTransferFlags.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/SerializedFieldRenames.h"

namespace
{
// NaN and the infinities are accepted; nothing else is relaxed.
constexpr unsigned kJSONParseFlags = rapidjson::kParseNanAndInfFlag;
constexpr size_t kParserStackCapacity = 256;
constexpr size_t kVersionStackReserve = 64;

using JSONParser = rapidjson::GenericReader<rapidjson::UTF8<char>, rapidjson::UTF8<char>, JsonTempAllocator>;

// Hands the parser's events to the document, refusing to open a level beyond
// the limit: the parser then stops with its "terminated" error.
class DepthLimitedHandler
{
public:
    explicit DepthLimitedHandler(JSONDocument& document) : m_Document(document) {}

    bool Null() { return m_Document.Null(); }
    bool Bool(bool b) { return m_Document.Bool(b); }
    bool Int(int i) { return m_Document.Int(i); }
    bool Uint(unsigned i) { return m_Document.Uint(i); }
    bool Int64(int64_t i) { return m_Document.Int64(i); }
    bool Uint64(uint64_t i) { return m_Document.Uint64(i); }
    bool Double(double d) { return m_Document.Double(d); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool copy)
    {
        return m_Document.RawNumber(text, length, copy);
    }
    bool String(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.String(text, length, copy); }
    bool Key(const char* text, rapidjson::SizeType length, bool copy) { return m_Document.Key(text, length, copy); }
    bool StartObject() { return Enter() && m_Document.StartObject(); }
    bool EndObject(rapidjson::SizeType memberCount)
    {
        --m_Depth;
        return m_Document.EndObject(memberCount);
    }
    bool StartArray() { return Enter() && m_Document.StartArray(); }
    bool EndArray(rapidjson::SizeType elementCount)
    {
        --m_Depth;
        return m_Document.EndArray(elementCount);
    }

private:
    bool Enter() { return ++m_Depth <= JSONReadTransfer::kMaxNestingDepth; }

    JSONDocument& m_Document;
    uint32_t m_Depth = 0;
};

// Truncated toward zero and clamped to 0 ... 4294967295 (NaN gives 0).
uint32_t TruncateToUInt32(double value)
{
    if (!(value > 0.0))
        return 0;
    if (value >= 4294967295.0)
        return 0xFFFFFFFFu;
    return static_cast<uint32_t>(value);
}

bool StringNodeEqualsIgnoreCase(const JSONValue& node, const char* text, size_t length)
{
    return node.GetStringLength() == length && StringCompareNIgnoreCase(node.GetString(), text, length) == 0;
}

// ---- the conversions of each value type; `node` may be null (read as null)

int32_t ReadInt32(const JSONValue* node)
{
    if (node == nullptr)
        return 0;
    if (node->IsInt())
        return node->GetInt();
    if (node->IsNumber())
        return static_cast<int32_t>(TruncateToUInt32(node->GetDouble()));
    if (node->IsString())
        return StringToInt32(node->GetString(), node->GetStringLength());
    return 0;
}

// Unsigned bytes, 16- and 32-bit values. Boolean nodes count only for a byte
// flagged as holding a boolean.
uint32_t ReadUInt32(const JSONValue* node, uint32_t metaFlags, bool acceptsBooleanNodes)
{
    if (node == nullptr)
        return 0;
    const bool holdsBoolean = (metaFlags & JSONTransferFlags::ByteIsBoolean) != 0;
    if (node->IsBool())
        return acceptsBooleanNodes && holdsBoolean && node->IsTrue() ? 1 : 0;
    if (node->IsUint())
        return node->GetUint();
    if (node->IsNumber())
        return TruncateToUInt32(node->GetDouble());
    if (node->IsString())
    {
        if (holdsBoolean && StringNodeEqualsIgnoreCase(*node, "true", 4))
            return 1;
        if (holdsBoolean && StringNodeEqualsIgnoreCase(*node, "false", 5))
            return 0;
        return static_cast<uint32_t>(StringToInt32(node->GetString(), node->GetStringLength()));
    }
    return 0;
}

bool IsHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A 64-bit value given as 16 hex digits, bytes in text order. Anything else
// leaves the value as it was.
void ReadHexInt64(const JSONValue& node, void* value)
{
    if (node.GetStringLength() < 16)
        return;
    const char* text = node.GetString();
    for (size_t i = 0; i < 16; ++i)
    {
        if (!IsHexDigit(text[i]))
            return;
    }
    HexToBytes(text, 8, value);
}

// Null, booleans, objects and arrays leave the value as it was.
template<class T>
void ReadInt64(const JSONValue* node, uint32_t metaFlags, bool isUnsigned, T& value)
{
    if (node == nullptr)
        return;
    if ((metaFlags & JSONTransferFlags::Int64AsHexString) != 0 && node->IsString())
        ReadHexInt64(*node, &value);
    else if (node->IsInt64())
        value = static_cast<T>(node->GetInt64());
    else if (isUnsigned && node->IsUint64())
        value = static_cast<T>(node->GetUint64());
    else if (node->IsNumber())
        value = static_cast<T>(TruncateToUInt32(node->GetDouble()));
    else if (node->IsString())
        value = static_cast<T>(StringToInt64(node->GetString(), node->GetStringLength()));
}

// Strings are simple decimals (no exponent) read at float precision, for
// double fields as well.
double ReadDouble(const JSONValue* node)
{
    if (node == nullptr)
        return 0.0;
    if (node->IsNumber())
        return node->GetDouble();
    if (node->IsString())
        return StringToFloat(node->GetString(), node->GetStringLength());
    return 0.0;
}

// One overload per arithmetic type; `node` may be null (read as null).
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, bool& data)
{
    if (node == nullptr)
        data = false;
    else if (node->IsBool())
        data = node->IsTrue();
    else if (node->IsString())
        data = StringNodeEqualsIgnoreCase(*node, "true", 4);
    else if (node->IsNumber())
        data = node->GetDouble() != 0.0;
    else
        data = false;
}
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, char& data)
{
    data = static_cast<char>(ReadInt32(node));
}
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, signed char& data)
{
    data = static_cast<signed char>(ReadInt32(node));
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, unsigned char& data)
{
    data = static_cast<unsigned char>(ReadUInt32(node, metaFlags, true));
}
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, short& data)
{
    data = static_cast<short>(ReadInt32(node));
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, unsigned short& data)
{
    data = static_cast<unsigned short>(ReadUInt32(node, metaFlags, false));
}
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, int& data)
{
    data = ReadInt32(node);
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, unsigned int& data)
{
    data = ReadUInt32(node, metaFlags, false);
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, long& data)
{
    ReadInt64(node, metaFlags, false, data);
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, unsigned long& data)
{
    ReadInt64(node, metaFlags, true, data);
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, long long& data)
{
    ReadInt64(node, metaFlags, false, data);
}
void ConvertNode(const JSONValue* node, uint32_t metaFlags, unsigned long long& data)
{
    ReadInt64(node, metaFlags, true, data);
}
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, float& data)
{
    data = static_cast<float>(ReadDouble(node));
}
void ConvertNode(const JSONValue* node, uint32_t /*metaFlags*/, double& data)
{
    data = ReadDouble(node);
}
}

// ---------------------------------------------------------------- construction

JSONReadTransfer::JSONReadTransfer(const char* text, uint32_t options, MemLabelId label)
    : JSONReadTransfer(const_cast<char*>(text), options, label, false)
{
}

JSONReadTransfer::JSONReadTransfer(char* text, uint32_t options, MemLabelId label, bool inSitu)
    : TransferBase(options), m_MemLabel(label), m_VersionStack(kMemTempAlloc)
{
    m_VersionStack.reserve(kVersionStackReserve);
    m_VersionStack.push_back(VersionEntry{-1, 0, 0, 0});
    m_Document = BRUME_NEW(JSONDocument, kMemTempAlloc)(&m_Allocator, kJSONDocumentStackCapacity, &m_Allocator);
    Parse(text, inSitu);
    m_CurrentNode = m_Document;
}

JSONReadTransfer::~JSONReadTransfer()
{
    BRUME_DELETE(m_Document, kMemTempAlloc);
}

void JSONReadTransfer::Parse(char* text, bool inSitu)
{
    char empty[1] = {0};
    if (text == nullptr)
        text = empty;

    rapidjson::ParseResult result;
    auto parse = [&](JSONDocument& document) {
        JSONParser parser(&m_Allocator, kParserStackCapacity);
        DepthLimitedHandler handler(document);
        if (inSitu)
        {
            rapidjson::GenericInsituStringStream<rapidjson::UTF8<char>> stream(text);
            result = parser.Parse<kJSONParseFlags | rapidjson::kParseInsituFlag>(stream, handler);
        }
        else
        {
            // Read only: the copying parse never writes to the text.
            rapidjson::GenericStringStream<rapidjson::UTF8<char>> stream(text);
            result = parser.Parse<kJSONParseFlags>(stream, handler);
        }
        return !result.IsError();
    };
    m_Document->Populate(parse);
    m_ParseError = static_cast<int>(result.Code());
    m_ParseErrorOffset = result.Offset();
}

// ---------------------------------------------------------------- lookups

const JSONValue* JSONReadTransfer::FindChild(const JSONValue* node, const char* name)
{
    if (node == nullptr)
        return nullptr;
    if (node->IsObject())
    {
        if (name == nullptr)
            return nullptr;
        JSONValue::ConstMemberIterator member = node->FindMember(name);
        return member != node->MemberEnd() ? &member->value : nullptr;
    }
    if (node->IsArray())
    {
        if (m_ArrayCursor >= node->Size())
            return nullptr;
        return &(*node)[m_ArrayCursor++];
    }
    return nullptr;
}

const JSONValue* JSONReadTransfer::FindChildOrRenamed(const char* typeName, const JSONValue* node, const char* name)
{
    const JSONValue* child = FindChild(node, name);
    if (child != nullptr || typeName == nullptr || name == nullptr)
        return child;

    const SerializedFieldRenames* registries[] = {m_Renames, &GetSerializedFieldRenames()};
    for (const SerializedFieldRenames* registry : registries)
    {
        const SerializedFieldRenames::NameSet* formerNames = SerializedFieldRenames::Find(registry, typeName, name);
        if (formerNames == nullptr)
            continue;
        for (const char* formerName : *formerNames)
        {
            child = FindChild(node, formerName);
            if (child != nullptr)
                return child;
        }
    }
    return nullptr;
}

namespace
{
// One of 64 bits for a name: its length and its first and last characters.
uint64_t NameSignature(const char* text, size_t length)
{
    const uint32_t first = length != 0 ? static_cast<unsigned char>(text[0]) : 0;
    const uint32_t last = length != 0 ? static_cast<unsigned char>(text[length - 1]) : 0;
    return uint64_t(1) << ((length * 31 + first * 7 + last) & 63);
}
} // namespace

const JSONValue* JSONReadTransfer::FindMemberInOrder(const char* name)
{
    const JSONValue* node = m_CurrentNode;
    VersionEntry& entry = m_VersionStack.back();
    const size_t length = strlen(name);
    const uint64_t signature = NameSignature(name, length);
    const uint32_t count = node->MemberCount();
    JSONValue::ConstMemberIterator members = node->MemberBegin();
    const uint32_t hint = entry.memberHint;
    if (hint < count && (entry.earlierNames & signature) == 0)
    {
        const JSONValue& key = members[hint].name;
        if (key.GetStringLength() == length && memcmp(key.GetString(), name, length) == 0)
        {
            entry.memberHint = hint + 1;
            entry.earlierNames |= signature;
            return &members[hint].value;
        }
    }
    const JSONValue* child = FindChildOrRenamed(m_CurrentTypeName, node, name);
    if (child != nullptr)
    {
        // The found member's index, and the signatures up to it.
        uint64_t earlier = 0;
        uint32_t at = 0;
        for (; at < count; ++at)
        {
            earlier |= NameSignature(members[at].name.GetString(), members[at].name.GetStringLength());
            if (&members[at].value == child)
                break;
        }
        entry.memberHint = at + 1;
        entry.earlierNames = earlier;
    }
    return child;
}

int32_t JSONReadTransfer::GetDataVersion()
{
    VersionEntry& top = m_VersionStack.back();
    if (top.version != -1)
        return top.version;

    // Only objects hold members: a named lookup in an array would take an
    // element off the array cursor.
    const JSONValue* stored = nullptr;
    if (m_CurrentNode != nullptr && m_CurrentNode->IsObject())
        stored = FindChild(m_CurrentNode, "serializedVersion");
    // The int rule: a number, or decimal text; other kinds give 0.
    if (stored != nullptr)
        top.version = ReadInt32(stored);
    if (top.version == -1)
        top.version = 1;
    return top.version;
}

// ---------------------------------------------------------------- the field protocol

bool JSONReadTransfer::BeginField(const char* name, const char* typeName, uint32_t metaFlags)
{
    m_DidReadLastField = false;
    if ((metaFlags & JSONTransferFlags::OmittableField) != 0 && HasOption(JSONTransferFlags::OmitFlaggedFields))
        return false;

    const JSONValue* child;
    if (name != nullptr)
    {
        if (m_CurrentNode == nullptr || !m_CurrentNode->IsObject())
            return false;
        child = FindMemberInOrder(name);
    }
    else
    {
        // Without a name only an array can be searched: its next element.
        if (m_CurrentNode == nullptr || !m_CurrentNode->IsArray())
            return false;
        child = FindChild(m_CurrentNode, nullptr);
    }
    if (child == nullptr)
        return false;

    m_VersionStack.push_back(VersionEntry{-1, metaFlags | m_VersionStack.back().metaFlags, 0, 0});
    m_CurrentNode = child;
    m_CurrentTypeName = typeName;
    return true;
}

void JSONReadTransfer::EndField(const JSONValue* parentNode, const char* parentTypeName)
{
    m_DidReadLastField = true;
    m_VersionStack.pop_back();
    m_CurrentNode = parentNode;
    m_CurrentTypeName = parentTypeName;
}

bool JSONReadTransfer::GetArraySize(size_t& count) const
{
    if (m_CurrentNode == nullptr || m_CurrentNode->IsNull())
    {
        count = 0;
        return true;
    }
    if (m_CurrentNode->IsArray())
    {
        count = m_CurrentNode->Size();
        return true;
    }
    LOG_ERROR("Unexpected node type.");
    return false;
}

const JSONValue* JSONReadTransfer::GetArrayElement(const JSONValue* array, size_t index)
{
    return &(*array)[static_cast<rapidjson::SizeType>(index)];
}

// ---------------------------------------------------------------- values

void JSONReadTransfer::ReadString(core::string& data)
{
    const JSONValue* node = m_CurrentNode;
    if (node == nullptr || node->IsNull() || node->IsObject() || node->IsArray())
    {
        data.assign("", 0);
        return;
    }
    if (node->IsString())
    {
        // Up to the first NUL, as every engine text.
        const char* text = node->GetString();
        data.assign(text, strnlen(text, node->GetStringLength()));
        return;
    }
    if (node->IsBool())
    {
        data.assign(node->IsTrue() ? "true" : "false");
        return;
    }
    // The first integer class the number belongs to picks the format.
    char buffer[512];
    if (node->IsInt())
        FormatToBuffer(buffer, sizeof(buffer), "%i", node->GetInt());
    else if (node->IsUint())
        FormatToBuffer(buffer, sizeof(buffer), "%u", node->GetUint());
    else if (node->IsInt64())
        FormatToBuffer(buffer, sizeof(buffer), "%lli", static_cast<long long>(node->GetInt64()));
    else if (node->IsUint64())
        FormatToBuffer(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(node->GetUint64()));
    else
        FormatToBuffer(buffer, sizeof(buffer), "%f", node->GetDouble());
    data.assign(buffer);
}

template<class T>
void JSONReadTransfer::ReadBasic(T& data)
{
    ConvertNode(m_CurrentNode, GetCurrentMetaFlags(), data);
}

template<class T>
void JSONReadTransfer::ReadBasicArray(T* data, size_t count)
{
    const uint32_t metaFlags = GetCurrentMetaFlags();
    const JSONValue* elements = m_CurrentNode->Begin();
    for (size_t i = 0; i < count; ++i)
        ConvertNode(&elements[i], metaFlags, data[i]);
}

#define BRUME_JSON_READ_BASIC(type)                                                                                    \
    template void JSONReadTransfer::ReadBasic(type&);                                                                 \
    template void JSONReadTransfer::ReadBasicArray(type*, size_t);
BRUME_JSON_READ_BASIC(bool)
BRUME_JSON_READ_BASIC(char)
BRUME_JSON_READ_BASIC(signed char)
BRUME_JSON_READ_BASIC(unsigned char)
BRUME_JSON_READ_BASIC(short)
BRUME_JSON_READ_BASIC(unsigned short)
BRUME_JSON_READ_BASIC(int)
BRUME_JSON_READ_BASIC(unsigned int)
BRUME_JSON_READ_BASIC(long)
BRUME_JSON_READ_BASIC(unsigned long)
BRUME_JSON_READ_BASIC(long long)
BRUME_JSON_READ_BASIC(unsigned long long)
BRUME_JSON_READ_BASIC(float)
BRUME_JSON_READ_BASIC(double)
#undef BRUME_JSON_READ_BASIC
