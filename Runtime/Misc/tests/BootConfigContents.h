#pragma once

// Test helper: the whole option store as (key, values) pairs in key order.

#include <string>
#include <utility>
#include <vector>

#include "Runtime/Misc/BootConfigData.h"

using BootConfigEntries = std::vector<std::pair<std::string, std::vector<std::string>>>;

inline BootConfigEntries BootConfigContents(const BootConfigData& store)
{
    BootConfigEntries entries;
    for (int k = 0; k < store.KeyCount(); ++k)
    {
        const char* key = store.KeyAt(k);
        std::vector<std::string> values;
        for (int i = 0; store.GetValue(key, i) != nullptr; ++i)
            values.push_back(store.GetValue(key, i));
        entries.emplace_back(key, values);
    }
    return entries;
}
