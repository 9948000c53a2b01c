#pragma once
// UTF-16 text for the modules that hand text to scripting (the immediate-mode
// GUI, terrain): either owned (allocated with its memory label) or a view of
// a scripting string's characters.
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class UTF16String
{
public:
    explicit UTF16String(MemLabelId label = kMemUTF16String) : m_Label(label) {}
    // Owned conversion of UTF-8 text; an empty text gives a null, non-owned
    // string.
    UTF16String(const char* utf8, MemLabelId label = kMemUTF16String);
    // A view of the string's characters (empty for null).
    explicit UTF16String(ScriptingStringPtr string);
    UTF16String(const UTF16String& other);
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String();

    const char16_t* text() const { return m_Text; }
    int32_t length() const { return m_Length; }
    bool owned() const { return m_Owned; }

private:
    void Free();
    void CopyFrom(const char16_t* text, int32_t length);

    char16_t* m_Text = nullptr;
    int32_t m_Length = 0;
    bool m_Owned = false;
    MemLabelId m_Label;
};
