#include "Runtime/Utilities/UTF16String.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

UTF16String::UTF16String(const char* utf8, MemLabelId label) : m_Label(label)
{
    const size_t bytes = utf8 != nullptr ? std::strlen(utf8) : 0;
    if (bytes == 0 || bytes > 0x7fffffff)
        return;
    // At most one unit per byte.
    m_Text = static_cast<char16_t*>(BRUME_MALLOC(m_Label, (bytes + 1) * sizeof(char16_t)));
    m_Length = sys::ConvertUTF8ToUTF16(utf8, bytes, m_Text);
    m_Text[m_Length] = 0;
    m_Owned = true;
}

UTF16String::UTF16String(ScriptingStringPtr string) : m_Label(kMemUTF16String)
{
    if (string == nullptr)
        return;
    m_Text = string->Chars();
    m_Length = string->Length();
}

UTF16String::UTF16String(const UTF16String& other) : m_Label(other.m_Label)
{
    CopyFrom(other.m_Text, other.m_Length);
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        Free();
        CopyFrom(other.m_Text, other.m_Length);
    }
    return *this;
}

UTF16String::~UTF16String()
{
    Free();
}

void UTF16String::Free()
{
    if (m_Owned)
        BRUME_FREE(m_Label, m_Text);
    m_Text = nullptr;
    m_Length = 0;
    m_Owned = false;
}

void UTF16String::CopyFrom(const char16_t* text, int32_t length)
{
    if (text == nullptr || length <= 0)
        return;
    m_Text = static_cast<char16_t*>(BRUME_MALLOC(m_Label, (static_cast<size_t>(length) + 1) * sizeof(char16_t)));
    std::memcpy(m_Text, text, static_cast<size_t>(length) * sizeof(char16_t));
    m_Text[length] = 0;
    m_Length = length;
    m_Owned = true;
}
