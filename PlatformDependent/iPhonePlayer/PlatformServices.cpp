#include "PlatformDependent/iPhonePlayer/PlatformServices.h"

#include <fontconfig/fontconfig.h>
#include <ifaddrs.h>
#include <net/if.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"
#include "PlatformDependent/iPhonePlayer/ProvisioningProfile.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSPropertyList.h"
#include "platform/foundation/NSRunLoop.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIPasteboard.h"

namespace
{
bool (*g_AcknowledgedCheck)() = nullptr;
FcConfig* g_FontConfig = nullptr;
int g_Vibrations = 0;

core::string FontString(FcPattern* pattern, const char* object)
{
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || value == nullptr)
        return core::string();
    return core::string(reinterpret_cast<const char*>(value));
}
} // namespace

core::string GetClipboardText()
{
    const std::string* text = UIPasteboardGeneralString();
    return text != nullptr ? core::string(text->c_str()) : core::string();
}

void SetClipboardText(const char* text)
{
    UIPasteboardSetGeneralString(text != nullptr ? text : "");
}

bool IsDebuggerAttachedToConsole()
{
    FILE* status = fopen("/proc/self/status", "r");
    if (status == nullptr)
        return false;
    char line[256];
    long tracer = 0;
    while (fgets(line, sizeof(line), status) != nullptr)
        if (strncmp(line, "TracerPid:", 10) == 0)
        {
            tracer = strtol(line + 10, nullptr, 10);
            break;
        }
    fclose(status);
    return tracer != 0;
}

void SetDebugMessageAcknowledgedCheck(bool (*check)())
{
    g_AcknowledgedCheck = check;
}

void ShowBlockingDebugMessage(const char* message, void (*pump)())
{
    ConsolePrintf("Debug: %s\n", message != nullptr ? message : "");
    bool (*acknowledged)() = g_AcknowledgedCheck != nullptr ? g_AcknowledgedCheck : IsDebuggerAttachedToConsole;
    while (!acknowledged())
    {
        if (pump != nullptr)
            pump();
        NSRunLoop::Main().RunUntilDate(NSRunLoop::Now() + 0.1);
    }
}

SystemFontInfo FindSystemFont(const char* familyName, bool bold, uint32_t traits)
{
    SystemFontInfo info;
    // One configuration, loaded on the first lookup, kept until released.
    if (g_FontConfig == nullptr)
        g_FontConfig = FcInitLoadConfigAndFonts();
    FcConfig* s_Config = g_FontConfig;
    if (familyName == nullptr || s_Config == nullptr)
        return info;
    if (bold)
        traits |= 2u;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(pattern, FC_WEIGHT, (traits & 2u) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (traits & 1u) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(s_Config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(s_Config, pattern, &result);
    FcPatternDestroy(pattern);
    if (match == nullptr)
        return info;
    // The family is the one mandatory attribute: fontconfig always answers
    // with some font, so one of another family is no match.
    const core::string family = FontString(match, FC_FAMILY);
    if (strcasecmp(family.c_str(), familyName) == 0)
    {
        info.familyName = family;
        info.fontName = FontString(match, FC_FULLNAME);
        info.styleName = FontString(match, FC_STYLE);
        core::string path = FontString(match, FC_FILE);
        if (path.size() < 256)
            info.path = path;
        int weight = 0, slant = 0;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        info.bold = weight >= FC_WEIGHT_BOLD;
        info.italic = slant != FC_SLANT_ROMAN;
    }
    FcPatternDestroy(match);
    return info;
}

void ReleaseSystemFonts()
{
    if (g_FontConfig == nullptr)
        return;
    FcConfigDestroy(g_FontConfig);
    g_FontConfig = nullptr;
    FcFini();
}

namespace
{
void ReleaseSystemFontsAtCleanup(void*)
{
    ReleaseSystemFonts();
}
RuntimeInitCallbacks::StaticRegistration g_ReleaseFonts(nullptr, &ReleaseSystemFontsAtCleanup, 0);
} // namespace

const char* GetLaunchStoryboardName()
{
    static bool s_Read = false;
    static const char* s_Name = nullptr;
    if (!s_Read)
    {
        s_Read = true;
        if (const NSString* name = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UILaunchStoryboardName"))
            s_Name = strdup(name->c_str()); // kept for the process
    }
    return s_Name;
}

bool SetFileBackupFlags(const char* path, uint32_t mask, uint32_t values)
{
    const uint32_t kBits = 1u | 8u;
    if ((mask & kBits) != 0 && ((mask & 8u) != 0 || (values & kBits) != 0))
        return SetExcludedFromBackup(path, (values & kBits) != 0);
    return true;
}

int ReachabilityFromFlags(uint32_t flags)
{
    const uint32_t kReachable = 1u << 1, kConnectionRequired = 1u << 2, kCellular = 1u << 18;
    if ((flags & kReachable) == 0)
        return 0;
    if ((flags & kConnectionRequired) != 0 && (flags & kCellular) == 0)
        return 0;
    return (flags & kCellular) != 0 ? 1 : 2;
}

int GetInternetReachability()
{
    // Reachable when an interface other than loopback is up and running with
    // an address; never a carrier network here.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return 0;
    uint32_t flags = 0;
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next)
    {
        if (entry->ifa_addr == nullptr || (entry->ifa_flags & IFF_LOOPBACK) != 0)
            continue;
        if ((entry->ifa_flags & IFF_UP) != 0 && (entry->ifa_flags & IFF_RUNNING) != 0)
            flags |= 1u << 1;
    }
    freeifaddrs(list);
    return ReachabilityFromFlags(flags);
}

bool IsIdleTimerEnabled()
{
    return !UIApplication::SharedApplication().IsIdleTimerDisabled();
}

void SetIdleTimerEnabled(bool enabled)
{
    UIApplication::SharedApplication().SetIdleTimerDisabled(!enabled);
}

void Vibrate()
{
    // No vibration motor: counted only.
    ++g_Vibrations;
}

int VibrationCount()
{
    return g_Vibrations;
}

bool ParseEmbeddedProvisioningProfile(const std::string& bytes, NSDictionary& out)
{
    const size_t start = bytes.find("<plist");
    if (start == std::string::npos)
        return false;
    const size_t end = bytes.find("</plist>", start);
    if (end == std::string::npos)
        return false;
    const std::string plist = bytes.substr(start, end - start) + "</plist>";
    NSValue value;
    if (!ParsePropertyList(plist.data(), plist.size(), value) || !value.IsDictionary())
        return false;
    out = *value.DictionaryValue();
    return true;
}

bool GetEmbeddedProvisioningProfile(ProvisioningProfileSummary& summary)
{
    const std::string path = NSBundle::MainBundle().BundlePath() + "/embedded.mobileprovision";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    // A profile is a few kilobytes; anything past 1 MiB is not one.
    std::string bytes;
    bytes.resize(1 << 20);
    file.read(&bytes[0], std::streamsize(bytes.size()));
    bytes.resize(size_t(file.gcount()));
    NSDictionary profile;
    if (!ParseEmbeddedProvisioningProfile(bytes, profile))
        return false;
    summary = ProvisioningProfileSummary();
    if (const NSValue* all = DictionaryObjectForKey(profile, "ProvisionsAllDevices"))
        summary.provisionsAllDevices = all->BoolValue();
    if (const NSValue* devices = DictionaryObjectForKey(profile, "ProvisionedDevices"))
        if (const NSArray* list = devices->ArrayValue())
            summary.provisionedDeviceCount = list->size();
    if (const NSValue* entitlements = DictionaryObjectForKey(profile, "Entitlements"))
        if (const NSDictionary* fields = entitlements->DictionaryValue())
            if (const NSValue* allow = DictionaryObjectForKey(*fields, "get-task-allow"))
                summary.getTaskAllow = allow->BoolValue();
    return true;
}
