#include <pthread.h>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"

GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags)
{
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
    const bool threaded = mode >= kGfxThreadingModeThreaded;
    ConsolePrintf("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    GfxDeviceClient* client =
        BRUME_NEW(GfxDeviceClient, kMemGfxDevice)(threaded, flags, GfxDeviceClient::kCommandQueueSize, nullptr);
    GfxDevice* real = CreateBackendGfxDevice(renderer);
    if (real == nullptr)
    {
        BRUME_DELETE(client, kMemGfxDevice);
        return nullptr;
    }
    client->AttachRealDevice(real);
    SetUnderlyingGfxDevice(real);
    if (threaded)
        client->GetWorker()->StartRenderThread();
    // A full round trip: returns once the render thread owns the device.
    client->AcquireThreadOwnership();
    client->ReleaseThreadOwnership();
    return client;
}
