#include "platform/uikit/UIPasteboard.h"

namespace
{
bool g_HasString = false;
std::string g_String;
} // namespace

const std::string* UIPasteboardGeneralString()
{
    return g_HasString ? &g_String : nullptr;
}

void UIPasteboardSetGeneralString(const std::string& text)
{
    g_HasString = true;
    g_String = text;
}

void UIPasteboardClear()
{
    g_HasString = false;
    g_String.clear();
}
