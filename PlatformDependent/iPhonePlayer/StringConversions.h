#pragma once

// Text crossing between the system (NSString: UTF-8 in a std::string, a null
// pointer for nil) and the engine (core::string).

#include "Runtime/Containers/basic_string.h"
#include "platform/foundation/NSString.h"

// Empty for nil.
core::string NSStringToEngineString(const NSString* text);
// Empty for nil and for text that is not valid UTF-8.
core::string NSStringToEngineStringChecked(const NSString* text);
// The empty string for null.
NSString EngineStringToNSString(const char* text);
// A copy that is never freed, for answers cached for the life of the process:
// it stays valid during static destruction too.
const char* NSStringToPermanentCString(const NSString& text);
// The key under which a preference is stored: every '@' becomes '_'.
NSString PreferenceKey(const core::string& key);
NSMutableDictionary NewMutableDictionary(size_t capacity);
void DictionarySetString(NSMutableDictionary& dictionary, const core::string& value, const core::string& key);

bool IsValidUTF8(const char* text, size_t length);
