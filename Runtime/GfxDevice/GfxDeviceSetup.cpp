#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Utilities/CommandLine.h"

namespace
{
const BootConfigOption kForceGfxDirect("force-gfx-direct", false);
const BootConfigOption kForceGfxST("force-gfx-st", false);
const BootConfigOption kForceGfxMT("force-gfx-mt", false);
const BootConfigOption kDisableMTRendering("gfx-disable-mt-rendering", false);
// Registered with the others; this layer does not consult them.
const BootConfigOption kEnableGfxJobs("gfx-enable-gfx-jobs", false);
const BootConfigOption kEnableNativeGfxJobs("gfx-enable-native-gfx-jobs", false);
const BootConfigOption kForceGfxJobs("force-gfx-jobs", false);
} // namespace

GfxThreadingMode ChooseGfxThreadingMode(int processorCount)
{
    if (kForceGfxDirect.GetBool())
        return kGfxThreadingModeDirect;
    if (kForceGfxST.GetBool())
        return kGfxThreadingModeNonThreadedClient;
    if (kForceGfxMT.GetBool())
        return kGfxThreadingModeThreaded;
    if (IsInteractiveRun())
        return kDisableMTRendering.GetBool() || processorCount <= 1 ? kGfxThreadingModeDirect : kGfxThreadingModeThreaded;
    return kGfxThreadingModeNonThreadedClient;
}

GfxThreadingMode ChooseGfxThreadingMode()
{
    return ChooseGfxThreadingMode(GetProcessorCount());
}
