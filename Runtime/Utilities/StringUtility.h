#pragma once

// Text and number helpers shared by the whole engine. Results that are
// strings are new core strings under the default string label.

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// dynamic_array<core::string> needs the complete string type.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/ContainersFwd.h"

// ---- formatting
// vsnprintf into a 10,240-byte stack buffer; longer output is cut.
core::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string VFormatString(const char* format, va_list arguments);
// vsnprintf into the caller's buffer, always terminated; returns the smaller
// of size and the length vsnprintf reported.
int FormatToBuffer(char* buffer, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int VFormatToBuffer(char* buffer, size_t size, const char* format, va_list arguments);
// "{0}".."{9}" replaced by up to ten C-string arguments; the list ends at the
// first null. "{{" and "}}" give braces.
core::string FormatWithArgs(const char* format, ...);

core::string IntToString(int32_t value);
core::string UIntToString(uint32_t value);
core::string Int64ToString(int64_t value);
core::string UInt64ToString(uint64_t value);
core::string DoubleToString(double value);
// "Unknown", "%lld B", "%01.1f KB", "%01.1f MB" or "%01.2f GB".
core::string FormatBytes(int64_t bytes);

// ---- text to numbers: leading blanks, an optional sign, decimal digits up
// to the first other character. Values beyond the range wrap around.
int32_t StringToInt32(const char* text, size_t length);
int64_t StringToInt64(const char* text, size_t length);
// A leading '-' gives 0.
uint64_t StringToUInt64(const char* text, size_t length);
// Sign, digits, optionally '.' and digits; no exponent. `consumed` (may be
// null) receives the number of characters used.
float StringToFloat(const char* text, size_t length, size_t* consumed = nullptr);

// ---- comparison and search (ASCII case folding only)
bool StringStartsWith(const char* text, const char* prefix);
bool StringStartsWithIgnoreCase(const char* text, const char* prefix);
bool StringEndsWith(const char* text, size_t length, const char* suffix, size_t suffixLength);
bool StringEndsWithIgnoreCase(const char* text, size_t length, const char* suffix, size_t suffixLength);
int StringCompare(const char* a, const char* b);
int StringCompareIgnoreCase(const char* a, const char* b);
// At most n bytes, stopping at a zero in a.
int StringCompareN(const char* a, const char* b, size_t n);
// `stoppedAt` (may be null) receives the index where the comparison stopped.
int StringCompareNIgnoreCase(const char* a, const char* b, size_t n, size_t* stoppedAt = nullptr);
// First match of needle in the first textLength bytes, or null. An empty
// needle matches at once.
const char* StringFind(const char* text, size_t textLength, const char* needle);
char ToLowerAscii(char c);

// ---- building and splitting
// Copies min(sourceLength, destinationSize - 1) bytes and terminates.
void StringCopyBounded(char* destination, const char* source, size_t destinationSize, size_t sourceLength);
core::string StringConcat(const char* a, const char* b);
core::string StringAppend(const core::string& text, const char* tail);
// The separator only when both sides are non-empty.
core::string StringJoinWithSeparator(const char* a, const char* separator, const char* b);
// Drops leading and trailing characters of the set.
core::string StringTrim(const char* text, const char* characters);
// Non-empty pieces between delimiters; with maxParts n > 0 the n-th piece is
// the rest of the text.
void StringSplit(const char* text, const char* delimiter, dynamic_array<core::string>& parts, int maxParts = 0);
// Letters followed by "://".
bool HasUrlScheme(const char* text);

// ---- bytes as hex text
// Writes 2 x count lower-case hex characters (no terminator).
void BytesToHex(const void* bytes, size_t count, char* out);
// count bytes from 2 x count characters; letters are read as digit values
// without validation (callers validate first).
void HexToBytes(const char* text, size_t count, void* out);
