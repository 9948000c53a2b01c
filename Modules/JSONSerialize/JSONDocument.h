#pragma once
// The complete JSON document and value types (RapidJSON's value interface:
// member lookup, kind tests, array iteration), for code that reads or builds
// nodes itself. Heavy: include it in .cpp files only.
#include <rapidjson/document.h>

#include "Modules/JSONSerialize/JSONValue.h"
#include "Modules/JSONSerialize/JsonTempAllocator.h"

// Starting size in bytes of the stack a document parses or builds on.
inline constexpr size_t kJSONDocumentStackCapacity = 1024;
