#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

#include "PlatformDependent/iPhonePlayer/StringConversions.h"
#include "Runtime/Utilities/StringUtility.h"
#include "platform/foundation/NSLocale.h"
#include "platform/uikit/UIDevice.h"

namespace
{
// The number after the first comma ("iPad4,7" -> 7); 0 without one.
int ModelNumber(const char* machine)
{
    const char* comma = strchr(machine, ',');
    return comma != nullptr ? atoi(comma + 1) : 0;
}

bool g_SystemVersionFlags[kSystemVersionFlagCount];
ShellBuildSwitches g_BuildSwitches;
} // namespace

int DeviceGenerationFromMachine(const char* m)
{
    if (m == nullptr)
        return 0;
    const int n = ModelNumber(m);
    if (strcmp(m, "iPhone2,1") == 0)
        return 3;
    if (StringStartsWith(m, "iPhone3,"))
        return 8;
    if (StringStartsWith(m, "iPhone4,"))
        return 11;
    if (StringStartsWith(m, "iPhone5,"))
        return n < 3 ? 13 : 17;
    if (StringStartsWith(m, "iPhone6,"))
        return 18;

    // Prefix rows in the order they are tried.
    static const struct
    {
        const char* prefix;
        int generation;
    } kRows[] = {
        {"iPhone7,2", 21},  {"iPhone7,1", 22},  {"iPhone8,1", 25},  {"iPhone8,2", 26},  {"iPhone8,4", 29},
        {"iPhone9,1", 31},  {"iPhone9,3", 31},  {"iPhone9,2", 32},  {"iPhone9,4", 32},  {"iPhone10,1", 37},
        {"iPhone10,4", 37}, {"iPhone10,2", 38}, {"iPhone10,5", 38}, {"iPhone10,3", 39}, {"iPhone10,6", 39},
        {"iPhone11,8", 42}, {"iPhone11,2", 40}, {"iPhone11,4", 41}, {"iPhone11,6", 41},
    };
    for (const auto& row : kRows)
        if (StringStartsWith(m, row.prefix))
            return row.generation;

    if (strcmp(m, "iPod4,1") == 0)
        return 9;
    if (StringStartsWith(m, "iPod5,"))
        return 14;
    if (StringStartsWith(m, "iPod7,"))
        return 33;
    if (StringStartsWith(m, "iPad2,"))
        return n < 5 ? 10 : 15;
    if (StringStartsWith(m, "iPad3,"))
        return n < 4 ? 12 : 16;
    if (StringStartsWith(m, "iPad4,"))
        return n < 4 ? 19 : (n >= 7 ? 23 : 20);
    if (StringStartsWith(m, "iPad5,"))
        return n == 1 || n == 2 ? 28 : 24;
    if (StringStartsWith(m, "iPad6,"))
        return n == 7 || n == 8 ? 27 : (n == 3 || n == 4 ? 30 : 34);
    if (StringStartsWith(m, "iPad7,"))
        return n == 1 || n == 2 ? 35 : 36;
    if (StringStartsWith(m, "iPhone"))
        return 10001;
    if (StringStartsWith(m, "iPad"))
        return 10002;
    if (StringStartsWith(m, "iPod"))
        return 10003;
    return 0;
}

int ScreenDPIForGeneration(int generation)
{
    switch (generation)
    {
    case 3:
    case 15:
        return 163;
    case 10:
        return 132;
    case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36: case 10002:
        return 264;
    case 22: case 26: case 32: case 38:
        return 401;
    case 39: case 40: case 41:
        return 458;
    case 10001:
    case 10003:
        return 326;
    default:
        return generation >= 3 && generation <= 42 ? 326 : 0;
    }
}

const char* const* DefaultFontNamesForLanguage(const char* language)
{
    static const char* const kKorean[4] = {"Apple SD Gothic Neo", "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC"};
    static const char* const kChinese[4] = {"Heiti TC", "Heiti SC", "Hiragino Kaku Gothic ProN", "Apple SD Gothic Neo"};
    static const char* const kDefault[4] = {"Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "Apple SD Gothic Neo"};
    if (language != nullptr && strncmp(language, "ko", 2) == 0)
        return kKorean;
    if (language != nullptr && strncmp(language, "zh", 2) == 0)
        return kChinese;
    return kDefault;
}

const char* AdvertisingIdentifier()
{
    return nullptr;
}

bool AdvertisingTrackingEnabled()
{
    return false;
}

const char* VendorIdentifier()
{
    static const char* identifier = [] {
        const NSString* vendor = UIDevice::CurrentDevice().IdentifierForVendor();
        return vendor != nullptr ? NSStringToPermanentCString(*vendor) : nullptr;
    }();
    return identifier;
}

const char* DeviceName()
{
    static const char* name = NSStringToPermanentCString(UIDevice::CurrentDevice().Name());
    return name;
}

const char* SystemName()
{
    static const char* name = NSStringToPermanentCString(UIDevice::CurrentDevice().SystemName());
    return name;
}

const char* SystemVersion()
{
    static const char* version = NSStringToPermanentCString(UIDevice::CurrentDevice().SystemVersion());
    return version;
}

const char* DeviceModel()
{
    static const char* model = [] {
        utsname names;
        return uname(&names) == 0 ? NSStringToPermanentCString(names.machine) : NSStringToPermanentCString("unknown");
    }();
    return model;
}

int ProcessorCount()
{
    // Kept once the system gives a real answer; any thread may ask.
    static std::atomic<int> count{0};
    int known = count.load(std::memory_order_relaxed);
    if (known <= 0)
    {
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        known = online > 0 ? int(online) : 0;
        count.store(known, std::memory_order_relaxed);
    }
    return known;
}

int GetProcessorCount()
{
    return ProcessorCount();
}

const char* PreferredLanguage()
{
    static const char* language = [] {
        const std::vector<NSString> languages = NSLocalePreferredLanguages();
        return languages.empty() ? nullptr : NSStringToPermanentCString(languages[0]);
    }();
    return language;
}

int SystemLanguageFromCode(const char* code)
{
    constexpr int kUnknown = 42;
    if (code == nullptr)
        return kUnknown;
    struct Prefix
    {
        const char* prefix;
        int language;
    };
    static const Prefix kChinese[] = {{"zh-Hans", 40}, {"zh-Hant", 41}, {"zh-HK", 41}, {"zh-TW", 41}};
    for (const Prefix& p : kChinese)
        if (std::strncmp(code, p.prefix, std::strlen(p.prefix)) == 0)
            return p.language;
    static const Prefix kByTwoLetters[] = {
        {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},  {"ca", 5},  {"zh", 6},  {"hr", 31}, {"cs", 7},
        {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11}, {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},
        {"he", 17}, {"iw", 17}, {"hu", 18}, {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22}, {"ko", 23},
        {"lv", 24}, {"lt", 25}, {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29}, {"ru", 30}, {"sr", 31},
        {"sk", 32}, {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37}, {"uk", 38}, {"vi", 39},
    };
    if (code[0] == '\0' || code[1] == '\0')
        return kUnknown;
    for (const Prefix& p : kByTwoLetters)
        if (code[0] == p.prefix[0] && code[1] == p.prefix[1])
            return p.language;
    return kUnknown;
}

int GetSystemLanguage()
{
    static const int language = SystemLanguageFromCode(PreferredLanguage());
    return language;
}

int DeviceGeneration()
{
    static const int generation = DeviceGenerationFromMachine(DeviceModel());
    return generation;
}

bool IsStylusCapableModel()
{
    const int generation = DeviceGeneration();
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

bool IsWideColorDisplay()
{
    // The screen is presented as an sRGB display.
    return false;
}

bool IsColorGamutSupported(int gamut)
{
    return gamut == 0 || (gamut == 3 && IsWideColorDisplay());
}

int ScreenDPI()
{
    static const int dpi = ScreenDPIForGeneration(DeviceGeneration());
    return dpi;
}

const char* const* DefaultFontNames()
{
    static const char* const* names = DefaultFontNamesForLanguage(PreferredLanguage());
    return names;
}

int CompareVersionNumeric(const char* a, const char* b)
{
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (*a != '\0' && *b != '\0')
    {
        if (isDigit(*a) && isDigit(*b))
        {
            // Digit runs compare as numbers: skip leading zeros, then the
            // longer run is larger, else the first differing digit decides.
            while (*a == '0' && isDigit(a[1]))
                ++a;
            while (*b == '0' && isDigit(b[1]))
                ++b;
            size_t lengthA = 0;
            size_t lengthB = 0;
            while (isDigit(a[lengthA]))
                ++lengthA;
            while (isDigit(b[lengthB]))
                ++lengthB;
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            const int digits = strncmp(a, b, lengthA);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            a += lengthA;
            b += lengthB;
            continue;
        }
        if (*a != *b)
            return static_cast<unsigned char>(*a) < static_cast<unsigned char>(*b) ? -1 : 1;
        ++a;
        ++b;
    }
    if (*a == *b)
        return 0;
    return *a == '\0' ? -1 : 1;
}

void ComputeSystemVersionFlags()
{
    static const char* const kVersions[kSystemVersionFlagCount] = {"8.0",  "8.1",  "8.2",  "8.3",  "9.0",
                                                                   "9.1",  "10.0", "10.1", "10.2", "10.3",
                                                                   "11.0", "11.1", "11.2"};
    const char* running = SystemVersion();
    for (int i = 0; i < kSystemVersionFlagCount; ++i)
        g_SystemVersionFlags[i] = CompareVersionNumeric(running, kVersions[i]) >= 0;
}

bool IsSystemVersionAtLeast(SystemVersionFlag flag)
{
    return flag >= 0 && flag < kSystemVersionFlagCount && g_SystemVersionFlags[flag];
}

void ShellApplyBuildSwitches()
{
    g_BuildSwitches.motionWithGyroscope = true;
    g_BuildSwitches.stylusPreciseTouches = false;
}

const ShellBuildSwitches& GetShellBuildSwitches()
{
    return g_BuildSwitches;
}
