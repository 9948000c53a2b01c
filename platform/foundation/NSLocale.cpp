#include "platform/foundation/NSLocale.h"

#include <cstdlib>
#include <cstring>

NSString LanguageTagFromLocaleName(const char* localeName)
{
    if (localeName == nullptr)
        return NSString();
    // language[_territory][.codeset][@modifier]
    const size_t length = strcspn(localeName, ".@");
    NSString tag(localeName, length);
    if (tag.empty() || tag == "C" || tag == "POSIX")
        return NSString();
    for (char& c : tag)
        if (c == '_')
            c = '-';
    return tag;
}

std::vector<NSString> NSLocalePreferredLanguages()
{
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"})
    {
        const char* value = getenv(variable);
        if (value == nullptr || value[0] == '\0')
            continue;
        const NSString tag = LanguageTagFromLocaleName(value);
        return tag.empty() ? std::vector<NSString>() : std::vector<NSString>{tag};
    }
    return {};
}
