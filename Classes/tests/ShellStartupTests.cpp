// The start-up runs once per process, so each case runs in a child process
// of its own (with its own bundle folder).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/ShellStartup.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/tests/BootConfigContents.h"
#include "Runtime/Utilities/CommandLine.h"
#include "platform/foundation/tests/TemporaryFolder.h"

namespace
{
class ShellStartupTest : public ::testing::Test
{
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    // In the child: starts up from the bundle with the arguments; exits 0
    // when the store holds exactly `expected`, else 1 with the difference.
    [[noreturn]] void StartAndCheck(const std::vector<const char*>& argv, const BootConfigEntries& expected,
                                    bool expectWarning) const
    {
        setenv("BRUME_BUNDLE_PATH", m_Bundle.Path().c_str(), 1);
        LogCapture log;
        PlayerRuntimeInitialize(int(argv.size()), argv.data());

        bool ok = true;
        const BootConfigEntries contents = BootConfigContents(GetBootConfigData());
        if (contents != expected)
        {
            ok = false;
            for (const auto& [key, values] : contents)
            {
                fprintf(stderr, "store: '%s' =", key.c_str());
                for (const std::string& value : values)
                    fprintf(stderr, " '%s'", value.c_str());
                fprintf(stderr, "\n");
            }
        }
        const size_t warnings = log.Count("no boot config - using default values");
        if (warnings != (expectWarning ? 1u : 0u) ||
            (expectWarning && log.Records()[0].type != LogType::Warning))
        {
            ok = false;
            fprintf(stderr, "missing-file warning logged %zu times\n", warnings);
        }
        bool batchFlag = false;
        for (const char* argument : argv)
            batchFlag = batchFlag || std::string(argument) == "-batchmode";
        if (IsBatchMode() != batchFlag)
        {
            ok = false;
            fprintf(stderr, "launch flags did not reach the command line\n");
        }
        if (!IsPlayerRuntimeInitialized() || GetVirtualFileSystem() == nullptr)
        {
            ok = false;
            fprintf(stderr, "runtime core not started\n");
        }
        exit(ok ? 0 : 1);
    }

    TemporaryFolder m_Bundle;
};

TEST_F(ShellStartupTest, OptionStoreFromBootConfigAndLaunchArguments)
{
    m_Bundle.Write("Data/boot.config",
                   "wait-for-native-debugger=0\r\n"
                   "max-num-loops-no-job-before-going-idle = 10\r\n"
                   "gfx-disable-mt-rendering\r\n"
                   "FORCE-GFX-MT=1\r\n"
                   "scripting-runtime-version=latest\r\n");
    const std::vector<const char*> argv = {"/bundle/player", "-max-num-loops-no-job-before-going-idle", "3",
                                           "-force-gfx-mt", "-x", "-5", "-batchmode"};
    EXPECT_EXIT(StartAndCheck(argv,
                              {{"wait-for-native-debugger", {"0"}},
                               {"max-num-loops-no-job-before-going-idle", {"3"}},
                               {"gfx-disable-mt-rendering", {}},
                               {"FORCE-GFX-MT", {}},
                               {"scripting-runtime-version", {"latest"}},
                               {"x", {"-5"}},
                               {"batchmode", {}}},
                              false),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(ShellStartupTest, WithoutBootConfigTheLaunchArgumentsAloneFillTheStore)
{
    const std::vector<const char*> argv = {"/bundle/player", "stray", "-force-gfx-st", "-screen-width", "640"};
    EXPECT_EXIT(StartAndCheck(argv, {{"", {"stray"}}, {"force-gfx-st", {}}, {"screen-width", {"640"}}}, true),
                ::testing::ExitedWithCode(0), "");
}

} // namespace
