#pragma once

// The user defaults: a typed key-value store kept in a file. Numbers keep
// the type they were stored with (an Objective-C type code as NSNumber
// reports it: 'q' for integers, 'f' for floats, 'd' for doubles); text is a
// separate kind. Changes live in memory until Synchronize writes the whole
// store to a new file that then replaces the old one, so a crash never leaves
// a half-written store behind. Thread-safe.
//
// The standard store lives in <library>/Preferences/<app>.prefs. File format,
// one entry per line after the header line "brume-user-defaults 1":
//   <type code> TAB <key> TAB <value>
// with backslash escapes (\\ \t \n \r \xHH) in keys and string values.

#include <cstdint>
#include <map>
#include <mutex>

#include "platform/foundation/NSString.h"

class NSUserDefaults
{
public:
    struct Value
    {
        bool isString = false;
        char objCType = 0; // numbers only
        int64_t integer = 0;
        double real = 0.0;
        NSString string;
    };

    static NSUserDefaults& StandardUserDefaults();

    // Loads the file when it exists; malformed lines are skipped with a log line.
    explicit NSUserDefaults(NSString filePath);

    void SetInteger(const NSString& key, int64_t value);
    void SetFloat(const NSString& key, float value);
    void SetDouble(const NSString& key, double value);
    void SetString(const NSString& key, const NSString& value);
    void RemoveObjectForKey(const NSString& key);
    // False when the key holds nothing.
    bool ObjectForKey(const NSString& key, Value& out) const;

    // Writes the store when it changed; false when the file could not be written.
    bool Synchronize();

    const NSString& FilePath() const { return m_FilePath; }

private:
    void Store(const NSString& key, Value value);
    void Load();

    NSString m_FilePath;
    mutable std::mutex m_Mutex;
    std::map<NSString, Value> m_Values;
    bool m_Dirty = false;
};
