#pragma once
// System facts the engine asks the platform for: the system version as one
// number, the processor architecture, the physical memory and whether a
// loaded image carries a given framework. Computed once where noted.
#include <cstdint>
#include <string>

// "major.minor.patch" as major x 10000 + minor x 100 + patch (missing parts 0).
int ParseOSVersionNumber(const char* version);
// The running system's version number; computed once.
int GetOSVersionNumber();
// The machine's architecture name, or "UNKNOWN".
const char* GetProcessorType();
// Whole MiB of a byte count; 32 bits, so machines above 64 GiB keep their size.
uint32_t PhysicalMemoryMBFromBytes(uint64_t bytes);
// Physical memory in MiB; computed once.
uint32_t GetPhysicalMemoryMB();
// True when an image loaded in the process has "ARKit" in its name.
bool HasARKit();
// "<system name> <system version>".
std::string GetOperatingSystem();
// Not known on this platform: 0.
int GetProcessorFrequency();
// The device model's name begins with "iPhone".
bool IsIPhone();
bool SupportsPlatformFeature(int feature);

struct AdvertisingIdentifierRecord
{
    std::string identifier; // empty when there is none
    bool trackingEnabled = false;
};
bool GetAdvertisingIdentifier(AdvertisingIdentifierRecord& out);
