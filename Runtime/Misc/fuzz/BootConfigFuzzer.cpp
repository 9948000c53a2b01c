// Any bytes as "boot.config" text followed by launch arguments: the text runs
// to the first zero byte and each later zero byte ends an argument. Every
// key read back must be found again, and every value must go through the
// option parsers; nothing may crash or leak.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Misc/BootConfigData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* const end = bytes + size;
    const char* textEnd = bytes;
    while (textEnd < end && *textEnd != '\0')
        ++textEnd;
    const std::string text(bytes, textEnd);

    std::vector<std::string> argumentTexts;
    for (const char* p = textEnd; p < end && argumentTexts.size() < 64;)
    {
        const char* argumentEnd = ++p;
        while (argumentEnd < end && *argumentEnd != '\0')
            ++argumentEnd;
        argumentTexts.emplace_back(p, argumentEnd);
        p = argumentEnd;
    }
    std::vector<const char*> arguments;
    for (const std::string& argument : argumentTexts)
        arguments.push_back(argument.c_str());

    BootConfigData store;
    store.InitFromText(arguments.data(), int(arguments.size()), text.c_str());
    for (int k = 0; k < store.KeyCount(); ++k)
    {
        const char* key = store.KeyAt(k);
        if (key == nullptr || !store.HasKey(key))
            abort();
        BootConfigOption option(store, key, 7);
        for (int i = 0; const char* value = store.GetValue(key, i); ++i)
        {
            ParseBoolOptionValue(value, false);
            ParseIntOptionValue(value, 0);
            option.GetBool(i);
            option.GetInt(i);
        }
    }
    if (store.KeyAt(store.KeyCount()) != nullptr || store.KeyAt(-1) != nullptr)
        abort();
    return 0;
}
