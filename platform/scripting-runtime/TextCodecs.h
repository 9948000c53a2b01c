#pragma once
// The class library's text encodings and small value forms the network
// protocol uses: UTF-16LE and ASCII (System.Text.Encoding.Unicode and
// .ASCII), GUID text and its 16-byte form (System.Guid), and OLE Automation
// dates (DateTime.ToOADate).
#include <cstddef>
#include <cstdint>

namespace sys
{
class String;

// UTF-16LE bytes of the string's units (2 per unit, no byte-order mark).
void EncodeUtf16LE(const char16_t* units, int32_t count, uint8_t* out);
// A fresh string of count / 2 units; an odd last byte becomes U+FFFD.
String* DecodeUtf16LE(const uint8_t* bytes, size_t count);
// One byte per unit; units above 0x7F become '?'.
void EncodeAscii(const char16_t* units, int32_t count, uint8_t* out);
// Bytes above 0x7F become '?'.
String* DecodeAscii(const uint8_t* bytes, size_t count);

// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx" (hex digits of either case, braces
// allowed around it) to the GUID byte form: the first group as a
// little-endian 32-bit number, the next two as little-endian 16-bit numbers,
// then the last eight bytes in text order. False for any other text.
bool ParseGuid(const char* text, uint8_t out[16]);
// The lower-case "D" form; `out` holds 37 bytes with the terminator.
void FormatGuid(const uint8_t bytes[16], char out[37]);

// Days since 1899-12-30 00:00 of a broken-down local time (fraction = time
// of day); negative dates count the fraction forwards, as OLE does.
double ToOADate(int year, int month, int day, int hour, int minute, int second, int millisecond);
// The local time of now as an OLE date.
double NowOADate();
// The range the protocol accepts: greater than -657435 and less than 2958466.
bool IsValidOADate(double value);
} // namespace sys
