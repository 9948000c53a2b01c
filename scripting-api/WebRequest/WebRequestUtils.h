#pragma once
// The scripting side's URL helpers of the web-request module
// (BrumeEngineInternal.WebRequestUtils).
#include "Runtime/Containers/basic_string.h"

namespace WebRequestUtils
{
// The absolute URL a redirect leads to: an absolute Location as it is, a
// relative one resolved against the current URL. False (with the reason)
// when the Location cannot be resolved.
bool RedirectTo(const char* baseUri, const char* location, core::string& target, core::string& failure);
} // namespace WebRequestUtils
