#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
TEST(GfxDeviceSetup, ThreadingModeChoice)
{
    struct Case
    {
        const char* name;
        std::vector<const char*> options; // the store's launch arguments
        std::vector<const char*> flags;   // the process's launch arguments
        int processors;
        GfxThreadingMode expected;
    };
    static const Case kCases[] = {
        {"multi-core default", {}, {}, 8, kGfxThreadingModeThreaded},
        {"single core", {}, {}, 1, kGfxThreadingModeDirect},
        {"processor count unknown", {}, {}, 0, kGfxThreadingModeDirect},
        {"mt rendering disabled", {"-gfx-disable-mt-rendering"}, {}, 8, kGfxThreadingModeDirect},
        {"mt rendering explicitly on", {"-gfx-disable-mt-rendering", "0"}, {}, 8, kGfxThreadingModeThreaded},
        // force switches in order, whatever else is set
        {"direct wins over mt", {"-force-gfx-mt", "-force-gfx-direct"}, {"-batchmode"}, 8, kGfxThreadingModeDirect},
        {"st wins over mt", {"-force-gfx-mt", "-force-gfx-st"}, {}, 8, kGfxThreadingModeNonThreadedClient},
        {"mt on one core", {"-force-gfx-mt"}, {}, 1, kGfxThreadingModeThreaded},
        {"switch set false", {"-force-gfx-direct", "false"}, {}, 8, kGfxThreadingModeThreaded},
        // automated runs use the client without a render thread
        {"batchmode", {}, {"-batchmode"}, 8, kGfxThreadingModeNonThreadedClient},
        {"automated", {"-gfx-disable-mt-rendering"}, {"-automated"}, 1, kGfxThreadingModeNonThreadedClient},
        {"runTests", {}, {"-runTests"}, 8, kGfxThreadingModeNonThreadedClient},
        {"runEditorTests", {}, {"-runEditorTests"}, 8, kGfxThreadingModeNonThreadedClient},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        GetBootConfigData().InitFromArgv(c.options.data(), int(c.options.size()));
        std::vector<const char*> argv = c.flags;
        argv.insert(argv.begin(), "player");
        InitCommandLine(int(argv.size()), argv.data());
        EXPECT_EQ(ChooseGfxThreadingMode(c.processors), c.expected);
    }
    GetBootConfigData().Clear();
    InitCommandLine(0, nullptr);
}
} // namespace
