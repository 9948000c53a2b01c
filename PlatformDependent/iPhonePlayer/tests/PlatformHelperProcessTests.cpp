// Behaviour that spans processes or ends one: each case runs in a child
// process of its own, so the process-wide caches start empty there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "PlatformDependent/iPhonePlayer/PlatformPaths.h"
#include "PlatformDependent/iPhonePlayer/Preferences.h"
#include "PlatformDependent/iPhonePlayer/UncaughtExceptionHandler.h"
#include "platform/foundation/NSException.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
// Ends the child: status 0 when every check held, else 1 with the failed
// checks on the standard error stream.
class ChildChecks
{
public:
    void Expect(bool condition, const std::string& what)
    {
        if (!condition)
        {
            fprintf(stderr, "failed: %s\n", what.c_str());
            m_Failed = true;
        }
    }
    [[noreturn]] void Exit() { exit(m_Failed ? 1 : 0); }

private:
    bool m_Failed = false;
};

class PlatformHelperProcessTest : public ::testing::Test
{
protected:
    static constexpr const char* kHomeVariable = "BRUME_TEST_HOME";

    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // A child runs the test again from its start: it takes the parent's
        // home folder (with the bundle inside) from the environment, so that
        // every child of one test shares it and leaves no folder of its own.
        const char* inherited = getenv(kHomeVariable);
        if (inherited != nullptr)
        {
            m_HomePath = inherited;
            return;
        }
        m_Home = std::make_unique<TemporaryFolder>();
        m_HomePath = m_Home->Path();
        m_Home->Write("bundle/Info.plist",
                      "<plist><dict><key>CFBundleIdentifier</key><string>com.example.prefs</string></dict></plist>");
        setenv(kHomeVariable, m_HomePath.c_str(), 1);
    }
    void TearDown() override
    {
        if (m_Home != nullptr)
            unsetenv(kHomeVariable);
    }

    std::string Home(const std::string& relative) const { return m_HomePath + "/" + relative; }

    // Called first in every child: the bundle and the user's data folders.
    void UseTestFolders() const
    {
        setenv("BRUME_BUNDLE_PATH", Home("bundle").c_str(), 1);
        setenv("XDG_DATA_HOME", Home("data").c_str(), 1);
        setenv("XDG_CACHE_HOME", Home("cache").c_str(), 1);
    }

    std::unique_ptr<TemporaryFolder> m_Home; // owned by the parent only
    std::string m_HomePath;
};

TEST_F(PlatformHelperProcessTest, PreferencesWrittenInOneRunAreReadInTheNext)
{
    EXPECT_EXIT(
        {
            UseTestFolders();
            ChildChecks check;
            check.Expect(PrefsSetInt(core::string("level"), 7), "set int");
            check.Expect(PrefsSetFloat(core::string("volume"), 0.25f), "set float");
            check.Expect(PrefsSetString(core::string("player@name"), core::string("Kim")), "set string");
            PrefsSetString(core::string("gone"), core::string("x"));
            PrefsDeleteKey(core::string("gone"));
            PrefsSync();
            check.Exit();
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EXIT(
        {
            UseTestFolders();
            ChildChecks check;
            check.Expect(PrefsGetInt(core::string("level"), -1) == 7, "int read back");
            check.Expect(PrefsGetFloat(core::string("volume"), -1.0f) == 0.25f, "float read back");
            // '@' is stored as '_': both spellings reach the same value
            check.Expect(PrefsGetString(core::string("player_name"), core::string()) == "Kim", "string read back");
            check.Expect(PrefsHasKey(core::string("player@name")), "key with '@'");
            check.Expect(!PrefsHasKey(core::string("gone")), "deleted key");
            // a read of another type answers the default
            check.Expect(PrefsGetInt(core::string("volume"), -1) == -1, "int of a float");
            check.Expect(PrefsGetFloat(core::string("level"), -1.0f) == -1.0f, "float of an int");
            check.Expect(PrefsGetString(core::string("level"), core::string("d")) == "d", "string of an int");
            check.Expect(PrefsGetInt(core::string("absent"), 3) == 3, "absent key");
            check.Exit();
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_TRUE(std::filesystem::exists(Home("data/com.example.prefs/Library/Preferences/com.example.prefs.prefs")));
}

TEST_F(PlatformHelperProcessTest, FoldersFollowTheBundleAndTheUser)
{
    EXPECT_EXIT(
        {
            UseTestFolders();
            ChildChecks check;
            check.Expect(std::string(BundlePath()) == Home("bundle"), "bundle");
            const std::string sandbox = Home("data/com.example.prefs");
            check.Expect(std::string(GetDocumentsFolderPath()) == sandbox + "/Documents", "documents");
            check.Expect(std::string(LibraryPath()) == sandbox + "/Library", "library");
            check.Expect(std::string(CachesPathString().c_str()) == Home("cache/com.example.prefs"), "caches");
            // the folders exist, as on the device
            check.Expect(std::filesystem::is_directory(GetDocumentsFolderPath()), "documents exists");
            check.Expect(std::filesystem::is_directory(GetCachesFolderPath()), "caches exists");
            check.Exit();
        },
        ::testing::ExitedWithCode(0), "");
}

void ThrowUncaught(const char* reason)
{
    throw std::runtime_error(reason);
}

// Nothing between the throw and std::terminate catches it.
void RunWithoutCatching(const char* reason) noexcept
{
    ThrowUncaught(reason);
}

void EarlierHandler(const NSException& exception)
{
    fprintf(stderr, "earlier handler saw %s\n", exception.reason.c_str());
}

TEST_F(PlatformHelperProcessTest, UncaughtExceptionIsLoggedAndThePreviousHandlerStillCalled)
{
    EXPECT_DEATH(
        {
            NSSetUncaughtExceptionHandler(EarlierHandler);
            InstallUncaughtExceptionHandler();
            InstallUncaughtExceptionHandler(); // a second install must not loop
            RunWithoutCatching("boom");
        },
        // the log line, at least one call-stack line, then the earlier handler
        "Uncaught exception: std::runtime_error: boom\n[^\n]+\n.*earlier handler saw boom");

    // Without an earlier handler only the log line comes before the end.
    EXPECT_DEATH(
        {
            InstallUncaughtExceptionHandler();
            RunWithoutCatching("alone");
        },
        "Uncaught exception: std::runtime_error: alone\n");
}
} // namespace
