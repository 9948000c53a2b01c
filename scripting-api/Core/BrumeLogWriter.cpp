#include "scripting-api/Core/BrumeLogWriter.h"

#include "Runtime/Export/UnhandledExceptionHandlerBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace BrumeLogWriterCalls
{
BRUME_BRUME_LOG_WRITER_BINDINGS(BRUME_SCRIPT_SLOT)
}

void BrumeLogWriter::Install()
{
    sys::Console::SetOut(sys::New<BrumeLogWriter>().Get());
}

void BrumeLogWriter::Write(char16_t character)
{
    WriteStringToBrumeLog(sys::String::New(&character, 1));
}

void BrumeLogWriter::Write(sys::Array* buffer, int32_t index, int32_t count)
{
    WriteStringToBrumeLog(sys::NewStringFromChars(buffer, index, count));
}

void BrumeLogWriter::WriteStringToBrumeLog(sys::String* text)
{
    if (text != nullptr)
        WriteStringToBrumeLogImpl(text);
}

void BrumeLogWriter::WriteStringToBrumeLogImpl(sys::String* text)
{
    BrumeLogWriterCalls::WriteStringToBrumeLogImpl(text);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(BrumeLogWriter, "BrumeEngine.CoreModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeLogWriter>& c) {
                            c.Method("Install", &BrumeLogWriter::Install)
                                .Method("get_Encoding", &BrumeLogWriter::get_Encoding, sys::kMethodVirtual)
                                .Method("Write", static_cast<void (BrumeLogWriter::*)(sys::String*)>(&BrumeLogWriter::Write),
                                        sys::kMethodVirtual)
                                .Method("Write", static_cast<void (BrumeLogWriter::*)(char16_t)>(&BrumeLogWriter::Write),
                                        sys::kMethodVirtual)
                                .Method("Write",
                                        static_cast<void (BrumeLogWriter::*)(sys::Array*, int32_t, int32_t)>(
                                            &BrumeLogWriter::Write),
                                        sys::kMethodVirtual)
                                .Method("WriteStringToBrumeLog", &BrumeLogWriter::WriteStringToBrumeLog)
                                .Method("WriteStringToBrumeLogImpl", &BrumeLogWriter::WriteStringToBrumeLogImpl);
                        })
