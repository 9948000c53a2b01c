#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <pthread.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"

GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags)
{
    (void)flags;
    const GfxThreadingMode mode = GetGfxThreadingMode();
    if (mode == kGfxThreadingModeDirect)
    {
        GfxDevice* device = CreateBackendGfxDevice(renderer);
        if (device == nullptr)
            return nullptr;
        SetUnderlyingGfxDevice(device);
        SetGfxDeviceOwnerThread(uintptr_t(pthread_self()));
        return device;
    }
    LOG_INFO("GfxDevice: creating device client; threaded=%i\n", mode >= kGfxThreadingModeThreaded ? 1 : 0);
    LOG_ERROR("GfxDevice: the recording client is not available");
    return nullptr;
}
