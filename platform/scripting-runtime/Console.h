#pragma once
// The console's output writer: System.Text.Encoding (UTF-8 only),
// System.IO.TextWriter and System.Console's standard output, which the
// engine replaces with a writer of its own at start-up.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace sys
{
class Encoding : public Object
{
    BRUME_SCRIPT_CLASS(Encoding, Object)
public:
    // One object for the process.
    static Encoding* get_UTF8();
};

class TextWriter : public Object
{
    BRUME_SCRIPT_CLASS(TextWriter, Object)
public:
    virtual Encoding* get_Encoding() = 0;
    virtual void Write(String* text) = 0;
    virtual void Write(char16_t character) = 0;
    virtual void Write(Array* buffer, int32_t index, int32_t count) = 0;
    void WriteLine(String* text);
};

class Console : public Object
{
    BRUME_SCRIPT_CLASS(Console, Object)
public:
    // Null until a writer is installed; writes then go to the process's
    // standard output.
    static TextWriter* get_Out();
    // ArgumentNullException "newOut" for null.
    static void SetOut(TextWriter* newOut);
    static void Write(String* text);
    static void WriteLine(String* text);
};

// The text of `count` characters of a char array from `index`, with the
// string constructor's checks: ArgumentNullException "value" for no array,
// ArgumentOutOfRangeException for a negative index or count or a range past
// the end.
String* NewStringFromChars(Array* chars, int32_t index, int32_t count);
} // namespace sys
