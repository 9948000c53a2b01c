#pragma once

// System text as the platform hands it over: UTF-8 bytes in a std::string.
// Where the platform may answer nil, callers take a pointer (null is nil).
// A distinct type from the engine's core::string on purpose: crossing between
// the two is an explicit conversion in the shell.

#include <map>
#include <string>

using NSString = std::string;
// Dictionaries the shell fills for the platform carry text keys and values only.
using NSMutableDictionary = std::map<NSString, NSString>;
