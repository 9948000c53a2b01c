#include "Runtime/Misc/BootConfigData.h"

#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "Runtime/Utilities/StringUtility.h"

// Nodes carry their text right after the node, so each key and each value is
// one C allocation.
struct BootConfigData::ValueNode
{
    ValueNode* next;
    char* Text() { return reinterpret_cast<char*>(this + 1); }
};

struct BootConfigData::KeyNode
{
    KeyNode* next;
    ValueNode* firstValue;
    size_t length;
    char* Name() { return reinterpret_cast<char*>(this + 1); }
};

namespace
{
// Files up to this size (terminator included) are read into a stack buffer.
constexpr size_t kStackFileBytes = 1999;

// Key texts hold no zero byte, so a comparison of equal lengths cannot stop
// early.
bool KeyEquals(const char* a, const char* b, size_t length)
{
    return StringCompareNIgnoreCase(a, b, length) == 0;
}

bool IsInlineBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsLineEnd(char c)
{
    return c == '\0' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsWhiteSpace(char c)
{
    return IsInlineBlank(c) || (c != '\0' && IsLineEnd(c));
}

template<typename Node>
Node* NewNodeWithText(const char* text, size_t length)
{
    Node* node = static_cast<Node*>(malloc(sizeof(Node) + length + 1));
    if (node == nullptr)
        return nullptr;
    char* copy = reinterpret_cast<char*>(node + 1);
    if (length > 0)
        memcpy(copy, text, length);
    copy[length] = '\0';
    return node;
}
} // namespace

void BootConfigData::FreeValues(KeyNode* key)
{
    for (ValueNode* value = key->firstValue; value != nullptr;)
    {
        ValueNode* next = value->next;
        free(value);
        value = next;
    }
    key->firstValue = nullptr;
}

void BootConfigData::Clear()
{
    for (KeyNode* key = m_FirstKey; key != nullptr;)
    {
        KeyNode* next = key->next;
        FreeValues(key);
        free(key);
        key = next;
    }
    m_FirstKey = nullptr;
}

BootConfigData::KeyNode* BootConfigData::Find(const char* key, size_t keyLength) const
{
    for (KeyNode* node = m_FirstKey; node != nullptr; node = node->next)
        if (node->length == keyLength && KeyEquals(node->Name(), key, keyLength))
            return node;
    return nullptr;
}

BootConfigData::KeyNode* BootConfigData::FindOrCreate(const char* key, size_t keyLength)
{
    KeyNode** link = &m_FirstKey;
    for (; *link != nullptr; link = &(*link)->next)
        if ((*link)->length == keyLength && KeyEquals((*link)->Name(), key, keyLength))
            return *link;
    KeyNode* node = NewNodeWithText<KeyNode>(key, keyLength);
    if (node == nullptr)
        return nullptr;
    node->next = nullptr;
    node->firstValue = nullptr;
    node->length = keyLength;
    *link = node;
    return node;
}

void BootConfigData::Append(const char* key, size_t keyLength, const char* value, size_t valueLength)
{
    KeyNode* node = FindOrCreate(key, keyLength);
    if (node != nullptr && value != nullptr)
        AppendValue(node, value, valueLength);
}

void BootConfigData::AppendValue(KeyNode* node, const char* value, size_t valueLength)
{
    ValueNode* added = NewNodeWithText<ValueNode>(value, valueLength);
    if (added == nullptr)
        return;
    added->next = nullptr;
    ValueNode** link = &node->firstValue;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = added;
}

void BootConfigData::Set(const char* key, const char* value)
{
    KeyNode* node = FindOrCreate(key, strlen(key));
    if (node == nullptr)
        return;
    FreeValues(node);
    if (value != nullptr)
        AppendValue(node, value, strlen(value));
}

bool BootConfigData::HasKey(const char* key) const
{
    return Find(key, strlen(key)) != nullptr;
}

const char* BootConfigData::GetValue(const char* key, int index) const
{
    const KeyNode* node = Find(key, strlen(key));
    if (node == nullptr || index < 0)
        return nullptr;
    ValueNode* value = node->firstValue;
    for (int i = 0; value != nullptr && i < index; ++i)
        value = value->next;
    return value != nullptr ? value->Text() : nullptr;
}

int BootConfigData::KeyCount() const
{
    int count = 0;
    for (const KeyNode* node = m_FirstKey; node != nullptr; node = node->next)
        ++count;
    return count;
}

const char* BootConfigData::KeyAt(int index) const
{
    KeyNode* node = m_FirstKey;
    for (int i = 0; node != nullptr && i < index; ++i)
        node = node->next;
    return node != nullptr && index >= 0 ? node->Name() : nullptr;
}

void BootConfigData::ParseArgv(const char* const* arguments, int count)
{
    const char* key = "";
    for (int i = 0; i < count; ++i)
    {
        const char* argument = arguments[i];
        if (argument != nullptr && argument[0] == '-' && argument[1] != '\0' && !(argument[1] >= '0' && argument[1] <= '9'))
        {
            key = argument + 1;
            Set(key, nullptr);
        }
        else
        {
            Append(key, strlen(key), argument, argument != nullptr ? strlen(argument) : 0);
        }
    }
}

void BootConfigData::InitFromArgv(const char* const* arguments, int count)
{
    Clear();
    ParseArgv(arguments, count);
}

void BootConfigData::InitFromText(const char* const* arguments, int count, const char* text)
{
    Clear();
    const char* p = text;
    for (;;)
    {
        while (IsWhiteSpace(*p))
            ++p;
        if (*p == '\0')
            break;

        const char* keyBegin = p;
        while (*p != '=' && !IsLineEnd(*p))
            ++p;
        const char* keyEnd = p;
        while (keyEnd > keyBegin && IsInlineBlank(keyEnd[-1]))
            --keyEnd;

        if (*p != '=')
        {
            Append(keyBegin, size_t(keyEnd - keyBegin), nullptr, 0);
            continue;
        }
        ++p;
        while (IsInlineBlank(*p))
            ++p;
        const char* valueBegin = p;
        while (!IsLineEnd(*p))
            ++p;
        const char* valueEnd = p;
        while (valueEnd > valueBegin && IsInlineBlank(valueEnd[-1]))
            --valueEnd;
        Append(keyBegin, size_t(keyEnd - keyBegin), valueBegin, size_t(valueEnd - valueBegin));
    }
    ParseArgv(arguments, count);
}

bool BootConfigData::InitFromFile(const char* const* arguments, int count, const char* path)
{
    FILE* file = fopen(path, "rb");
    if (file == nullptr)
        return false;
    // A file whose size cannot be taken (a folder, a pipe) counts as missing.
    struct stat info;
    const bool regular = fstat(fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    const long size = regular && fseek(file, 0, SEEK_END) == 0 ? ftell(file) : -1;
    if (size < 0 || fseek(file, 0, SEEK_SET) != 0 || uint64_t(size) >= SIZE_MAX)
    {
        fclose(file);
        return false;
    }
    char stackBuffer[kStackFileBytes];
    const size_t bytes = size_t(size) + 1;
    char* buffer = bytes <= sizeof(stackBuffer) ? stackBuffer : static_cast<char*>(malloc(bytes));
    if (buffer == nullptr)
    {
        fclose(file);
        return false;
    }
    // A file that shrank since the size was taken is read as far as it goes.
    const size_t got = fread(buffer, 1, size_t(size), file);
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (!failed)
    {
        buffer[got] = '\0';
        InitFromText(arguments, count, buffer);
    }
    if (buffer != stackBuffer)
        free(buffer);
    return !failed;
}

BootConfigData& GetBootConfigData()
{
    static BootConfigData store;
    return store;
}

bool LoadBootConfig(const char* const* arguments, int count, const char* pathFormat, ...)
{
    va_list measure;
    va_start(measure, pathFormat);
    const int length = vsnprintf(nullptr, 0, pathFormat, measure);
    va_end(measure);
    if (length < 0)
        return false;
    char* path = static_cast<char*>(malloc(size_t(length) + 1));
    if (path == nullptr)
        return false;
    va_list formatArguments;
    va_start(formatArguments, pathFormat);
    vsnprintf(path, size_t(length) + 1, pathFormat, formatArguments);
    va_end(formatArguments);
    const bool loaded = GetBootConfigData().InitFromFile(arguments, count, path);
    free(path);
    return loaded;
}

bool ParseBoolOptionValue(const char* text, bool defaultValue)
{
    if (text == nullptr || text[0] == '\0')
        return true;
    static const char* const kTrue[] = {"true", "yes", "1", "on"};
    static const char* const kFalse[] = {"false", "no", "0", "off"};
    for (const char* word : kTrue)
        if (StringCompareIgnoreCase(word, text) == 0)
            return true;
    for (const char* word : kFalse)
        if (StringCompareIgnoreCase(word, text) == 0)
            return false;
    return defaultValue;
}

int ParseIntOptionValue(const char* text, int defaultValue)
{
    if (text == nullptr)
        return defaultValue;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    if (!(*p >= '0' && *p <= '9'))
        return defaultValue;
    // Accumulate the magnitude; past the int range the text is refused rather
    // than wrapped.
    const int64_t limit = negative ? -int64_t(INT_MIN) : int64_t(INT_MAX);
    int64_t magnitude = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            return defaultValue;
    }
    return int(negative ? -magnitude : magnitude);
}

bool BootConfigOption::GetBool(int index) const
{
    if (!m_Store->HasKey(m_Key))
        return m_Default != 0;
    return ParseBoolOptionValue(m_Store->GetValue(m_Key, index), m_Default != 0);
}

int BootConfigOption::GetInt(int index) const
{
    if (!m_Store->HasKey(m_Key))
        return m_Default;
    return ParseIntOptionValue(m_Store->GetValue(m_Key, index), m_Default);
}
