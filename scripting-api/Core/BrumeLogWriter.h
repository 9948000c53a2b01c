#pragma once
// BrumeEngine.BrumeLogWriter: the console's standard output, installed once
// when the engine starts the scripting layer, so that what scripts write to
// the console lands in the engine's console output (as it stands: no line
// end is added).
#include "platform/scripting-runtime/Console.h"

namespace BrumeEngine
{
class BrumeLogWriter : public sys::TextWriter
{
    BRUME_SCRIPT_CLASS(BrumeLogWriter, sys::TextWriter)
public:
    static void Install();

    sys::Encoding* get_Encoding() override { return sys::Encoding::get_UTF8(); }
    // Null writes nothing.
    void Write(sys::String* text) override { WriteStringToBrumeLog(text); }
    void Write(char16_t character) override;
    // The string constructor's checks apply to the range.
    void Write(sys::Array* buffer, int32_t index, int32_t count) override;

    static void WriteStringToBrumeLog(sys::String* text);
    static void WriteStringToBrumeLogImpl(sys::String* text);
};
} // namespace BrumeEngine
