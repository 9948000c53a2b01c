#include "PlatformDependent/iPhonePlayer/StringConversions.h"

#include <cstring>

core::string NSStringToEngineString(const NSString* text)
{
    return text != nullptr ? core::string(text->data(), text->size()) : core::string();
}

core::string NSStringToEngineStringChecked(const NSString* text)
{
    if (text == nullptr || !IsValidUTF8(text->data(), text->size()))
        return core::string();
    return core::string(text->data(), text->size());
}

NSString EngineStringToNSString(const char* text)
{
    return text != nullptr ? NSString(text) : NSString();
}

const char* NSStringToPermanentCString(const NSString& text)
{
    return strdup(text.c_str());
}

NSString PreferenceKey(const core::string& key)
{
    NSString converted(key.c_str(), key.size());
    for (char& c : converted)
        if (c == '@')
            c = '_';
    return converted;
}

NSMutableDictionary NewMutableDictionary(size_t)
{
    // The map grows as needed; the capacity is only a hint.
    return NSMutableDictionary();
}

void DictionarySetString(NSMutableDictionary& dictionary, const core::string& value, const core::string& key)
{
    dictionary[NSString(key.c_str(), key.size())] = NSString(value.c_str(), value.size());
}

bool IsValidUTF8(const char* text, size_t length)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* const end = p + length;
    while (p < end)
    {
        const unsigned char lead = *p++;
        if (lead < 0x80)
            continue;
        int continuation;
        unsigned int codePoint;
        if (lead >= 0xc2 && lead <= 0xdf)
        {
            continuation = 1;
            codePoint = lead & 0x1f;
        }
        else if (lead >= 0xe0 && lead <= 0xef)
        {
            continuation = 2;
            codePoint = lead & 0x0f;
        }
        else if (lead >= 0xf0 && lead <= 0xf4)
        {
            continuation = 3;
            codePoint = lead & 0x07;
        }
        else
        {
            return false;
        }
        if (end - p < continuation)
            return false;
        for (int i = 0; i < continuation; ++i, ++p)
        {
            if ((*p & 0xc0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (*p & 0x3f);
        }
        // Overlong forms, surrogates and values past U+10FFFF.
        if ((continuation == 2 && codePoint < 0x800) || (continuation == 3 && codePoint < 0x10000) ||
            (codePoint >= 0xd800 && codePoint <= 0xdfff) || codePoint > 0x10ffff)
            return false;
    }
    return true;
}
