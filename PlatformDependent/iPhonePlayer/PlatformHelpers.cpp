#include "PlatformDependent/iPhonePlayer/PlatformHelpers.h"

#include <cstdio>
#include <cstring>
#include <link.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

int ParseOSVersionNumber(const char* version)
{
    int major = 0, minor = 0, patch = 0;
    if (version != nullptr)
        std::sscanf(version, "%d.%d.%d\n", &major, &minor, &patch);
    return major * 10000 + minor * 100 + patch;
}

int GetOSVersionNumber()
{
    static const int s_Version = ParseOSVersionNumber(SystemVersion());
    return s_Version;
}

const char* GetProcessorType()
{
    static char s_Machine[sizeof(utsname::machine)] = {};
    static const bool s_Known = [] {
        utsname name;
        if (uname(&name) != 0 || name.machine[0] == '\0')
            return false;
        std::memcpy(s_Machine, name.machine, sizeof(s_Machine));
        s_Machine[sizeof(s_Machine) - 1] = '\0';
        return true;
    }();
    return s_Known ? s_Machine : "UNKNOWN";
}

uint32_t PhysicalMemoryMBFromBytes(uint64_t bytes)
{
    const uint64_t mb = bytes / (1024u * 1024u);
    return mb > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(mb);
}

uint32_t GetPhysicalMemoryMB()
{
    static const uint32_t s_MB = [] {
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        return pages > 0 && pageSize > 0 ? PhysicalMemoryMBFromBytes(uint64_t(pages) * uint64_t(pageSize)) : 0u;
    }();
    return s_MB;
}

bool HasARKit()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            if (info->dlpi_name != nullptr && std::strstr(info->dlpi_name, "ARKit") != nullptr)
                *static_cast<bool*>(data) = true;
            return 0;
        },
        &found);
    return found;
}

std::string GetOperatingSystem()
{
    const char* name = SystemName();
    const char* version = SystemVersion();
    return std::string(name != nullptr ? name : "") + " " + (version != nullptr ? version : "");
}

int GetProcessorFrequency()
{
    return 0;
}

bool IsIPhone()
{
    const char* model = DeviceModel();
    return model != nullptr && std::strncmp(model, "iPhone", 6) == 0;
}

bool SupportsPlatformFeature(int feature)
{
    (void)feature;
    return true;
}

bool GetAdvertisingIdentifier(AdvertisingIdentifierRecord& out)
{
    const char* identifier = AdvertisingIdentifier();
    out.identifier = identifier != nullptr ? identifier : "";
    out.trackingEnabled = AdvertisingTrackingEnabled();
    return true;
}
