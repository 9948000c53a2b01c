#pragma once

// What the shell tells the engine about the device and the system. Text
// answers are computed on first use and kept for the process (null where the
// system gives none); the main thread asks first.

#include <cstdint>

// The advertising identifier needs the platform's advertising framework,
// which this platform lacks: null, and tracking is off.
const char* AdvertisingIdentifier();
bool AdvertisingTrackingEnabled();
const char* VendorIdentifier();
const char* DeviceName();
const char* SystemName();
const char* SystemVersion();
// The machine identifier ("iPhone10,3" on a device; the machine's hardware
// name, such as "x86_64", here).
const char* DeviceModel();
int ProcessorCount();
// The user's most preferred language tag ("ko-KR"), or null.
const char* PreferredLanguage();
// The system-language number of a language tag (42: unknown or none).
int SystemLanguageFromCode(const char* code);
// The preferred language's number; computed once.
int GetSystemLanguage();
int DeviceGeneration();
bool IsStylusCapableModel();
bool IsWideColorDisplay();
// Colour gamut 0 (sRGB) always; 3 (Display P3) only on a wide-colour display.
bool IsColorGamutSupported(int gamut);
int ScreenDPI();
// Four system font names for text the game's fonts lack, by the preferred
// language; the array is kept for the process.
const char* const* DefaultFontNames();

// The tables behind the cached answers.
int DeviceGenerationFromMachine(const char* machine);
int ScreenDPIForGeneration(int generation);
const char* const* DefaultFontNamesForLanguage(const char* language);

// Engine-facing forwarder.
int GetProcessorCount();

// System-version flags: whether the running system is at least the version.
enum SystemVersionFlag
{
    kSystemVersion8_0,
    kSystemVersion8_1,
    kSystemVersion8_2,
    kSystemVersion8_3,
    kSystemVersion9_0,
    kSystemVersion9_1,
    kSystemVersion10_0,
    kSystemVersion10_1,
    kSystemVersion10_2,
    kSystemVersion10_3,
    kSystemVersion11_0,
    kSystemVersion11_1,
    kSystemVersion11_2,
    kSystemVersionFlagCount
};
// Sets the flags from SystemVersion (once, at start-up).
void ComputeSystemVersionFlags();
bool IsSystemVersionAtLeast(SystemVersionFlag flag);
// Numeric comparison of version texts (digit runs compare as numbers): <0,
// 0 or >0 as a sorts before, with or after b.
int CompareVersionNumeric(const char* a, const char* b);

// Build switches, set before the application loop starts.
struct ShellBuildSwitches
{
    bool motionWithGyroscope = false;   // motion sensors also start gyroscope and device-motion updates
    bool stylusPreciseTouches = false;  // stylus touches report precise locations and angles
};
void ShellApplyBuildSwitches();
const ShellBuildSwitches& GetShellBuildSwitches();
