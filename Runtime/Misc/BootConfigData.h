#pragma once

// The start-up option store: "boot.config" from the bundle's Data folder plus
// the launch arguments, read once at process start and only read afterwards
// (no lock). Keys keep their order of first appearance and are compared
// ASCII case-insensitively; each key holds a list of text values (none for a
// flag). The store uses the C allocator: it is filled before the engine's
// memory manager starts.
//
// "boot.config": one "key=value" or "key" per line; blanks around the key and
// the value are dropped, blanks inside them kept; a repeated key collects its
// values in file order. Launch arguments: "-key" starts a key and clears its
// values (so a key on the command line replaces the file's values for it);
// every other argument ("-" alone and negative numbers included) is a value of
// the current key, or of the empty key before the first one.
//
// Keys are found through a hash index kept beside the ordered key list, and
// values are appended at the end of their key's array, so filling the store
// is linear in its size.

#include <cstddef>
#include <cstdint>

class BootConfigData
{
public:
    BootConfigData() = default;
    ~BootConfigData() { Clear(); }
    BootConfigData(const BootConfigData&) = delete;
    BootConfigData& operator=(const BootConfigData&) = delete;

    void Clear();
    // Appends a value to the key (created at the end when absent); a null
    // value only makes sure the key exists.
    void Append(const char* key, size_t keyLength, const char* value, size_t valueLength);
    // Replaces every value of the key by the one value (none when null).
    void Set(const char* key, const char* value);
    bool HasKey(const char* key) const;
    // The index-th value of the key; null when absent.
    const char* GetValue(const char* key, int index) const;

    // Replaces the store: the text as "boot.config", then the arguments.
    void InitFromText(const char* const* arguments, int count, const char* text);
    void InitFromArgv(const char* const* arguments, int count);
    void ParseArgv(const char* const* arguments, int count);
    // False (store untouched) when the file cannot be read, is not a regular
    // file or is larger than kMaxFileBytes (logged as too large).
    bool InitFromFile(const char* const* arguments, int count, const char* path);

    // Keys in order, for listing the store.
    int KeyCount() const;
    const char* KeyAt(int index) const;

    // No real "boot.config" comes near this; a larger file is refused.
    static constexpr uint64_t kMaxFileBytes = 1024 * 1024;

private:
    struct KeyNode;

    KeyNode* Find(const char* key, size_t keyLength) const;
    KeyNode* FindOrCreate(const char* key, size_t keyLength);
    bool GrowIndex();
    static void AppendValue(KeyNode* key, const char* value, size_t valueLength);
    static void FreeValues(KeyNode* key);

    KeyNode** m_Keys = nullptr; // in order of first appearance
    size_t m_KeyCount = 0;
    size_t m_KeyCapacity = 0;
    // Open addressing: key position + 1, 0 for a free slot; a power of two
    // at most half full.
    uint32_t* m_Index = nullptr;
    size_t m_IndexSize = 0;
};

BootConfigData& GetBootConfigData();

// Formats the path (printf-style) and fills the process-wide store from that
// file and the arguments. False when the path cannot be formatted or the
// file cannot be read.
bool LoadBootConfig(const char* const* arguments, int count, const char* pathFormat, ...)
    __attribute__((format(printf, 3, 4)));

// True for null (a flag without value), "", "true", "yes", "1", "on"; false
// for "false", "no", "0", "off" (any case); the default for anything else.
bool ParseBoolOptionValue(const char* text, bool defaultValue);
// A signed decimal at the start of the text after optional white space; the
// default for null, for text that does not start with a number and for a
// number outside the int range.
int ParseIntOptionValue(const char* text, int defaultValue);

// An option a subsystem reads from the store, declared statically next to its
// reader: key, default and the store (the process-wide one unless a test
// gives another).
class BootConfigOption
{
public:
    BootConfigOption(const char* key, int defaultValue) : m_Store(&GetBootConfigData()), m_Key(key), m_Default(defaultValue) {}
    BootConfigOption(BootConfigData& store, const char* key, int defaultValue) : m_Store(&store), m_Key(key), m_Default(defaultValue) {}

    bool GetBool(int index = 0) const;
    int GetInt(int index = 0) const;
    const char* Key() const { return m_Key; }

private:
    BootConfigData* m_Store; // borrowed
    const char* m_Key;       // static text
    int m_Default;
};
