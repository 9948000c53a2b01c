#include "Runtime/Misc/BootConfigData.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"

// A key carries its name right after the node; each value is one C
// allocation of its own.
struct BootConfigData::KeyNode
{
    char** values;
    size_t valueCount;
    size_t valueCapacity;
    size_t length;
    uint64_t hash;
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

// FNV-1a of the lower-cased key, as keys compare without case.
uint64_t KeyHash(const char* key, size_t length)
{
    uint64_t hash = 14695981039346656037ull;
    for (size_t i = 0; i < length; ++i)
    {
        hash ^= uint8_t(ToLowerAscii(key[i]));
        hash *= 1099511628211ull;
    }
    return hash;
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

char* CopyText(const char* text, size_t length, size_t prefix = 0)
{
    char* block = static_cast<char*>(malloc(prefix + length + 1));
    if (block == nullptr)
        return nullptr;
    char* copy = block + prefix;
    if (length > 0)
        memcpy(copy, text, length);
    copy[length] = '\0';
    return block;
}

// Doubles an array of pointers (at least `minimum` slots); false when out of
// memory, the array unchanged.
template<typename T>
bool GrowArray(T*& items, size_t& capacity, size_t minimum)
{
    const size_t wanted = capacity < minimum ? minimum : capacity * 2;
    T* grown = static_cast<T*>(realloc(items, wanted * sizeof(T)));
    if (grown == nullptr)
        return false;
    items = grown;
    capacity = wanted;
    return true;
}
} // namespace

void BootConfigData::FreeValues(KeyNode* key)
{
    for (size_t i = 0; i < key->valueCount; ++i)
        free(key->values[i]);
    free(key->values);
    key->values = nullptr;
    key->valueCount = 0;
    key->valueCapacity = 0;
}

void BootConfigData::Clear()
{
    for (size_t k = 0; k < m_KeyCount; ++k)
    {
        FreeValues(m_Keys[k]);
        free(m_Keys[k]);
    }
    free(m_Keys);
    free(m_Index);
    m_Keys = nullptr;
    m_KeyCount = 0;
    m_KeyCapacity = 0;
    m_Index = nullptr;
    m_IndexSize = 0;
}

BootConfigData::KeyNode* BootConfigData::Find(const char* key, size_t keyLength) const
{
    if (m_IndexSize == 0)
        return nullptr;
    const uint64_t hash = KeyHash(key, keyLength);
    for (size_t slot = size_t(hash) & (m_IndexSize - 1);; slot = (slot + 1) & (m_IndexSize - 1))
    {
        const uint32_t entry = m_Index[slot];
        if (entry == 0)
            return nullptr;
        KeyNode* node = m_Keys[entry - 1];
        if (node->hash == hash && node->length == keyLength && KeyEquals(node->Name(), key, keyLength))
            return node;
    }
}

bool BootConfigData::GrowIndex()
{
    const size_t size = m_IndexSize == 0 ? 16 : m_IndexSize * 2;
    uint32_t* index = static_cast<uint32_t*>(calloc(size, sizeof(uint32_t)));
    if (index == nullptr)
        return false;
    for (size_t k = 0; k < m_KeyCount; ++k)
    {
        size_t slot = size_t(m_Keys[k]->hash) & (size - 1);
        while (index[slot] != 0)
            slot = (slot + 1) & (size - 1);
        index[slot] = uint32_t(k + 1);
    }
    free(m_Index);
    m_Index = index;
    m_IndexSize = size;
    return true;
}

BootConfigData::KeyNode* BootConfigData::FindOrCreate(const char* key, size_t keyLength)
{
    if (KeyNode* found = Find(key, keyLength))
        return found;
    // The index stays at most half full, and positions fit its entries.
    if (m_KeyCount >= UINT32_MAX - 1)
        return nullptr;
    if ((m_KeyCount + 1) * 2 > m_IndexSize && !GrowIndex())
        return nullptr;
    if (m_KeyCount == m_KeyCapacity && !GrowArray(m_Keys, m_KeyCapacity, 16))
        return nullptr;
    KeyNode* node = reinterpret_cast<KeyNode*>(CopyText(key, keyLength, sizeof(KeyNode)));
    if (node == nullptr)
        return nullptr;
    node->values = nullptr;
    node->valueCount = 0;
    node->valueCapacity = 0;
    node->length = keyLength;
    node->hash = KeyHash(key, keyLength);
    size_t slot = size_t(node->hash) & (m_IndexSize - 1);
    while (m_Index[slot] != 0)
        slot = (slot + 1) & (m_IndexSize - 1);
    m_Keys[m_KeyCount++] = node;
    m_Index[slot] = uint32_t(m_KeyCount);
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
    if (node->valueCount == node->valueCapacity && !GrowArray(node->values, node->valueCapacity, 2))
        return;
    char* added = CopyText(value, valueLength);
    if (added != nullptr)
        node->values[node->valueCount++] = added;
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
    if (node == nullptr || index < 0 || size_t(index) >= node->valueCount)
        return nullptr;
    return node->values[index];
}

int BootConfigData::KeyCount() const
{
    return int(m_KeyCount);
}

const char* BootConfigData::KeyAt(int index) const
{
    return index >= 0 && size_t(index) < m_KeyCount ? m_Keys[index]->Name() : nullptr;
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
    // Opened without blocking and then checked: a pipe or device named
    // "boot.config" would otherwise hold the start for ever. Anything but a
    // regular file counts as missing.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0)
    {
        close(fd);
        return false;
    }
    const uint64_t size = uint64_t(info.st_size);
    if (size > kMaxFileBytes)
    {
        close(fd);
        LOG_ERROR("Start-up options file '%s' is too large (%llu bytes, at most %llu); ignored", path,
                  static_cast<unsigned long long>(size), static_cast<unsigned long long>(kMaxFileBytes));
        return false;
    }
    char stackBuffer[kStackFileBytes];
    const size_t bytes = size_t(size) + 1;
    char* buffer = bytes <= sizeof(stackBuffer) ? stackBuffer : static_cast<char*>(malloc(bytes));
    if (buffer == nullptr)
    {
        close(fd);
        return false;
    }
    // A file that shrank since the size was taken is read as far as it goes.
    size_t got = 0;
    bool failed = false;
    while (got < size)
    {
        const ssize_t n = read(fd, buffer + got, size_t(size) - got);
        if (n < 0 && errno == EINTR)
            continue;
        failed = n < 0;
        if (n <= 0)
            break;
        got += size_t(n);
    }
    close(fd);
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
    // Never destroyed: any thread may read options until the process ends,
    // and exit() runs static destructors while workers still run.
    alignas(BootConfigData) static unsigned char storage[sizeof(BootConfigData)];
    static BootConfigData* const store = new (storage) BootConfigData();
    return *store;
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
