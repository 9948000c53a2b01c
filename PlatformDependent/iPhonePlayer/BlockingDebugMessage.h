#pragma once
// The shell's blocking "Debug" alert (ShowBlockingDebugMessage) lives with
// the platform services.
#include "PlatformDependent/iPhonePlayer/PlatformServices.h"
