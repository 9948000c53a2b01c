#pragma once

// The user's preferred languages, most preferred first, as language tags
// ("ko-KR", "en"). Taken from the locale the process runs under: LC_ALL, else
// LC_MESSAGES, else LANG ("ko_KR.UTF-8" gives "ko-KR"); the C and POSIX
// locales name no language.

#include <vector>

#include "platform/foundation/NSString.h"

std::vector<NSString> NSLocalePreferredLanguages();
// The tag of one POSIX locale name; empty when it names no language.
NSString LanguageTagFromLocaleName(const char* localeName);
