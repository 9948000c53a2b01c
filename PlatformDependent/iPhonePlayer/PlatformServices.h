#pragma once
// Small services the engine's portable code asks of the system: clipboard,
// the blocking debug message, system fonts, the launch storyboard, the
// backup flag of files, the embedded provisioning profile, network
// reachability, the idle timer and vibration.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"

core::string GetClipboardText();
void SetClipboardText(const char* text);

// Shows "Debug" with the message and returns once it is acknowledged: here a
// debugger attaching is the "Ok". The pump runs about ten times a second
// meanwhile (null: none).
void ShowBlockingDebugMessage(const char* message, void (*pump)() = nullptr);
// Whether a debugger traces this process.
bool IsDebuggerAttachedToConsole();
// Tests replace the acknowledgement check; null restores the debugger check.
void SetDebugMessageAcknowledgedCheck(bool (*check)());

struct SystemFontInfo
{
    core::string fontName;
    core::string familyName;
    core::string styleName;
    core::string path; // empty: not found
    bool bold = false;
    bool italic = false;
};
// `traits` bit 0 asks for italic; `bold` adds bit 1.
SystemFontInfo FindSystemFont(const char* familyName, bool bold, uint32_t traits);
// Drops the font configuration (the runtime's cleanup does it too).
void ReleaseSystemFonts();

// Info.plist "UILaunchStoryboardName"; null when absent. Cached.
const char* GetLaunchStoryboardName();

// Bits 0 and 3 of the mask and values speak of the backup exclusion.
bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values);

// 0 not reachable, 1 carrier data network, 2 local area network.
int GetInternetReachability();
// The rule over reachability flags (bit 1 reachable, bit 2 connection
// required, bit 18 cellular).
int ReachabilityFromFlags(uint32_t flags);

bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);
void Vibrate();
int VibrationCount();
