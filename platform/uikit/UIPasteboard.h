#pragma once

// The general pasteboard, kept in the process: no other application shares it here.

#include <string>

// Null when nothing was copied.
const std::string* UIPasteboardGeneralString();
void UIPasteboardSetGeneralString(const std::string& text);
void UIPasteboardClear();
