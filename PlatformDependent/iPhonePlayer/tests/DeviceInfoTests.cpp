#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/xattr.h>

#include "PlatformDependent/iPhonePlayer/ApplicationInfo.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"
#include "PlatformDependent/iPhonePlayer/ProvisioningProfile.h"
#include "PlatformDependent/iPhonePlayer/StringConversions.h"
#include "Runtime/Containers/dynamic_array.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
TEST(DeviceInfo, GenerationAndScreenDensity)
{
    static const struct
    {
        const char* machine;
        int generation;
        int dpi;
    } kCases[] = {
        {"iPhone2,1", 3, 163},
        {"iPhone2,10", 10001, 326}, // the first row is an exact match
        {"iPhone5,2", 13, 326},
        {"iPhone5,3", 17, 326},
        {"iPhone7,1", 22, 401},
        {"iPhone10,6", 39, 458},
        {"iPhone11,8", 42, 326},
        {"iPhone12,1", 10001, 326},
        {"iPod4,1", 9, 326},
        {"iPod9,1", 10003, 326},
        {"iPad2,5", 15, 163},
        {"iPad4,3", 19, 264},
        {"iPad4,5", 20, 326},
        {"iPad4,7", 23, 326},
        {"iPad6,4", 30, 264},
        {"iPad6,11", 34, 264},
        {"iPad8,1", 10002, 264},
        {"x86_64", 0, 0},
        {"", 0, 0},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.machine);
        EXPECT_EQ(DeviceGenerationFromMachine(c.machine), c.generation);
        EXPECT_EQ(ScreenDPIForGeneration(c.generation), c.dpi);
    }
    EXPECT_EQ(ScreenDPIForGeneration(43), 0);
    EXPECT_EQ(ScreenDPIForGeneration(2), 0);
}

TEST(DeviceInfo, DefaultFontsFollowTheLanguage)
{
    EXPECT_STREQ(DefaultFontNamesForLanguage("ko-KR")[0], "Apple SD Gothic Neo");
    EXPECT_STREQ(DefaultFontNamesForLanguage("zh-Hans")[0], "Heiti TC");
    EXPECT_STREQ(DefaultFontNamesForLanguage("zh-Hans")[3], "Apple SD Gothic Neo");
    EXPECT_STREQ(DefaultFontNamesForLanguage("en")[0], "Hiragino Kaku Gothic ProN");
    EXPECT_STREQ(DefaultFontNamesForLanguage(nullptr)[0], "Hiragino Kaku Gothic ProN");
}

TEST(DeviceInfo, VersionComparisonIsNumeric)
{
    static const struct
    {
        const char* a;
        const char* b;
        int expected;
    } kCases[] = {
        {"12.0", "8.0", 1}, {"8.0", "8.0", 0}, {"9.1", "9.0", 1}, {"10.0", "9.1", 1},
        {"8", "8.0", -1},   {"8.0.1", "8.0", 1}, {"011.2", "11.2", 0}, {"11.10", "11.2", 1},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CompareVersionNumeric(c.a, c.b), c.expected);
        EXPECT_EQ(CompareVersionNumeric(c.b, c.a), -c.expected);
    }
    // The stand-in system is new enough for every flag.
    ComputeSystemVersionFlags();
    EXPECT_TRUE(IsSystemVersionAtLeast(kSystemVersion8_0));
    EXPECT_TRUE(IsSystemVersionAtLeast(kSystemVersion11_2));
}

TEST(ApplicationInfo, InstallModeFromTheProfile)
{
    static const struct
    {
        bool present;
        ProvisioningProfileSummary profile;
        InstallMode mode;
    } kCases[] = {
        {false, {}, kInstallModeStore},
        {true, {true, 3, true}, kInstallModeEnterprise},
        {true, {false, 2, true}, kInstallModeDeveloper},
        {true, {false, 2, false}, kInstallModeAdHoc},
        {true, {false, 0, true}, kInstallModeStore},
    };
    for (const auto& c : kCases)
    {
        const InstallMode mode = InstallModeFromProfile(c.present ? &c.profile : nullptr);
        EXPECT_EQ(mode, c.mode);
        EXPECT_STREQ(InstallerNameForMode(mode), mode == kInstallModeStore ? "Apple Store" : "");
    }
    EXPECT_EQ(GetInstallMode(), kInstallModeStore);
    EXPECT_STREQ(InstallerName().c_str(), "Apple Store");
}

TEST(StringConversions, NilTextAndUTF8)
{
    const NSString text("caf\xc3\xa9");
    EXPECT_STREQ(NSStringToEngineString(&text).c_str(), "caf\xc3\xa9");
    EXPECT_TRUE(NSStringToEngineString(nullptr).empty());
    EXPECT_EQ(EngineStringToNSString(nullptr), "");
    EXPECT_EQ(PreferenceKey(core::string("a@b@")), "a_b_");

    static const struct
    {
        const char* bytes;
        bool valid;
    } kCases[] = {
        {"plain", true},         {"\xe2\x82\xac", true},   {"\xf0\x9f\x98\x80", true},
        {"\xc3", false},         {"\xc0\xaf", false},      {"\xe0\x80\xaf", false}, // cut, overlong
        {"\xed\xa0\x80", false}, {"\xf4\x90\x80\x80", false}, {"\xff", false},      // surrogate, too large
    };
    for (const auto& c : kCases)
    {
        const NSString bytes(c.bytes);
        EXPECT_EQ(!NSStringToEngineStringChecked(&bytes).empty(), c.valid) << c.bytes;
    }
    EXPECT_TRUE(NSStringToEngineStringChecked(nullptr).empty());
}

TEST(PlatformPaths, BackupExclusionAttribute)
{
    TemporaryFolder folder;
    const std::string path = folder.Write("save.dat", "x");
    if (!SetExcludedFromBackup(path.c_str(), true) && (errno == ENOTSUP || errno == EOPNOTSUPP))
        GTEST_SKIP() << "no extended attributes on " << folder.Path();

    // Setting twice keeps the single byte 1.
    EXPECT_TRUE(SetExcludedFromBackup(path.c_str(), true));
    unsigned char value[4] = {};
    EXPECT_EQ(getxattr(path.c_str(), kExcludedFromBackupAttribute, value, sizeof(value)), 1);
    EXPECT_EQ(value[0], 1);
    EXPECT_TRUE(SetExcludedFromBackup(path.c_str(), false));
    // Clearing a file without the attribute reports failure.
    EXPECT_FALSE(SetExcludedFromBackup(path.c_str(), false));
    EXPECT_FALSE(SetExcludedFromBackup(folder.Join("missing").c_str(), true));
}

TEST(PlatformPaths, LoadedImagesLeaveOutTheExecutable)
{
    bool sawC = false;
    for (const core::string& name : LoadedImageNames())
    {
        EXPECT_FALSE(name.empty());
        sawC = sawC || strstr(name.c_str(), "libc.so") != nullptr;
    }
    EXPECT_TRUE(sawC);
}
} // namespace
