#include "Runtime/Utilities/GlobalCallbacks.h"

#include "Runtime/Logging/LogAssert.h"

namespace
{
// Constant-initialised: lives before any static initialiser runs and is
// never destroyed.
constinit GlobalCallbacks g_GlobalCallbacks;
} // namespace

GlobalCallbacks& GetGlobalCallbacks()
{
    return g_GlobalCallbacks;
}

void FixedCallbackListRegistrationFailed()
{
    // 0x11: an error, as every full-list report is logged.
    LOG_WITH_MODE(0x11, 0, "Callback registration failed. Increase kMaxCallback.");
}
