#include "platform/scripting-runtime/Console.h"

#include <atomic>
#include <cstdio>
#include <vector>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace sys
{
BRUME_SCRIPT_CLASS_IMPL(Encoding, "mscorlib.dll", "System.Text", [](ClassBuilder<Encoding>& c) {
    c.Flags(kClassAbstract).Method("get_UTF8", &Encoding::get_UTF8);
})
BRUME_SCRIPT_CLASS_IMPL(TextWriter, "mscorlib.dll", "System.IO", [](ClassBuilder<TextWriter>& c) {
    c.Flags(kClassAbstract)
        .AbstractMethod<Encoding*()>("get_Encoding")
        .AbstractMethod<void(String*)>("Write")
        .AbstractMethod<void(char16_t)>("Write")
        .AbstractMethod<void(Array*, int32_t, int32_t)>("Write");
})
BRUME_SCRIPT_CLASS_IMPL(Console, "mscorlib.dll", "System", [](ClassBuilder<Console>& c) {
    c.Flags(kClassSealed | kClassAbstract)
        .Method("get_Out", &Console::get_Out)
        .Method("SetOut", &Console::SetOut)
        .Method("Write", static_cast<void (*)(String*)>(&Console::Write))
        .Method("WriteLine", static_cast<void (*)(String*)>(&Console::WriteLine));
})

namespace
{
class UTF8Encoding final : public Encoding
{
};

std::atomic<TextWriter*> g_Out{nullptr};

void PrintToStandardOutput(String* text, bool newLine)
{
    if (text != nullptr && text->Length() > 0)
    {
        std::vector<char> bytes(static_cast<size_t>(text->Length()) * 3);
        size_t written = 0;
        if (ConvertUTF16ToUTF8(text->Chars(), text->Length(), bytes.data(), &written))
            std::fwrite(bytes.data(), 1, written, stdout);
    }
    if (newLine)
        std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

Encoding* Encoding::get_UTF8()
{
    static Encoding* utf8 = [] {
        Encoding* made = new UTF8Encoding();
        made->AddRef(); // kept for the life of the process
        return made;
    }();
    return utf8;
}

void TextWriter::WriteLine(String* text)
{
    Write(text);
    Write(u'\n');
}

TextWriter* Console::get_Out()
{
    return g_Out.load(std::memory_order_acquire);
}

void Console::SetOut(TextWriter* newOut)
{
    if (newOut == nullptr)
        Raise(RuntimeNewArgumentNullException("newOut"));
    newOut->AddRef(); // the console keeps its writer
    if (TextWriter* previous = g_Out.exchange(newOut, std::memory_order_acq_rel))
        previous->Release();
}

void Console::Write(String* text)
{
    if (TextWriter* out = get_Out())
        out->Write(text);
    else
        PrintToStandardOutput(text, false);
}

void Console::WriteLine(String* text)
{
    if (TextWriter* out = get_Out())
        out->WriteLine(text);
    else
        PrintToStandardOutput(text, true);
}

String* NewStringFromChars(Array* chars, int32_t index, int32_t count)
{
    if (chars == nullptr)
        Raise(RuntimeNewArgumentNullException("value"));
    if (chars->ElementClass() != ValueClass<char16_t>::Get())
        RaiseNew("System", "ArgumentException", "The array does not hold characters.");
    if (index < 0 || count < 0 || static_cast<uintptr_t>(index) + static_cast<uintptr_t>(count) > chars->Length())
        RaiseNew("System", "ArgumentOutOfRangeException", "Index and count must refer to a location within the array.");
    return String::New(static_cast<const char16_t*>(chars->Data()) + index, count);
}
} // namespace sys
