#pragma once
// The order of string keys in stored files: byte by byte over the shorter
// length, then the shorter first.
#include <algorithm>
#include <cstring>

#include "Runtime/Containers/basic_string.h"

inline bool StoredKeyLess(const core::string& a, const core::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    const int c = n != 0 ? std::memcmp(a.c_str(), b.c_str(), n) : 0;
    return c != 0 ? c < 0 : a.size() < b.size();
}
