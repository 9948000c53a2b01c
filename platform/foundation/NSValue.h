#pragma once

// A property-list value as the platform hands over dictionaries (notification
// payloads, launch options): nil, boolean, integer, real, text, bytes, array
// or dictionary. Dictionaries enumerate their keys in sorted order.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class NSValue;
typedef std::map<std::string, NSValue> NSDictionary;
typedef std::vector<NSValue> NSArray;

class NSValue
{
public:
    enum Kind
    {
        kNil,
        kBool,
        kInteger,
        kReal,
        kString,
        kData,
        kArray,
        kDictionary
    };

    NSValue() = default;
    NSValue(bool value) : m_Kind(kBool), m_Integer(value ? 1 : 0) {}
    NSValue(int value) : m_Kind(kInteger), m_Integer(value) {}
    NSValue(int64_t value) : m_Kind(kInteger), m_Integer(value) {}
    NSValue(double value) : m_Kind(kReal), m_Real(value) {}
    NSValue(const char* value) : m_Kind(kString), m_Text(value) {}
    NSValue(std::string value) : m_Kind(kString), m_Text(std::move(value)) {}
    NSValue(NSArray value) : m_Kind(kArray), m_Array(std::make_shared<NSArray>(std::move(value))) {}
    NSValue(NSDictionary value) : m_Kind(kDictionary), m_Dictionary(std::make_shared<NSDictionary>(std::move(value))) {}
    static NSValue Data(std::string bytes)
    {
        NSValue value(std::move(bytes));
        value.m_Kind = kData;
        return value;
    }

    Kind GetKind() const { return m_Kind; }
    bool IsNil() const { return m_Kind == kNil; }
    bool IsString() const { return m_Kind == kString; }
    bool IsDictionary() const { return m_Kind == kDictionary; }
    // Numbers and booleans convert into each other; texts read as numbers
    // where they hold one (as the platform's boolValue and intValue do).
    bool BoolValue() const;
    int64_t IntegerValue() const;
    // Text of a string or data value; the decimal form of a number; else empty.
    std::string StringValue() const;
    const NSArray* ArrayValue() const { return m_Kind == kArray ? m_Array.get() : nullptr; }
    const NSDictionary* DictionaryValue() const { return m_Kind == kDictionary ? m_Dictionary.get() : nullptr; }

private:
    Kind m_Kind = kNil;
    int64_t m_Integer = 0;
    double m_Real = 0;
    std::string m_Text;
    std::shared_ptr<NSArray> m_Array;
    std::shared_ptr<NSDictionary> m_Dictionary;
};

// The value stored under `key`, or null.
const NSValue* DictionaryObjectForKey(const NSDictionary& dictionary, const char* key);
