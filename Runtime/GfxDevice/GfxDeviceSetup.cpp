#include "Runtime/GfxDevice/GfxDeviceSetup.h"

#include <pthread.h>

#include "Classes/RenderingAPI.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxDoubleCache.h"
#include "Runtime/GfxDevice/NativeResourceMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCreate.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Graphics/GraphicsStandIns.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BootConfigData.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Runtime/Utilities/FixedCallbackList.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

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

// Published for every thread; written on the main thread only.
GfxDevice* g_GfxDevice = nullptr;
GfxDevice* g_UnderlyingGfxDevice = nullptr;
uintptr_t g_OwnerThread = uintptr_t(pthread_self());
GfxThreadingMode g_ThreadingMode = kGfxThreadingModeDirect;
GfxBackendFactory g_TestFactory = nullptr;

struct DeviceUnitInit
{
    DeviceUnitInit()
    {
        TextureIDAllocator::Init(11, 1024);
        NativeResourceMap::Init(1);
    }
    ~DeviceUnitInit() { TextureIDAllocator::Destroy(); }
} g_DeviceUnitInit;

RuntimeInitCallbacks::StaticRegistration g_AllocatorReset(nullptr, [](void*) { TextureIDAllocator::Reset(); }, 0);

int RendererFromRenderingAPI(int api)
{
    switch (api)
    {
    case 2: return kGfxRendererOpenGLES20;
    case 3: return kGfxRendererOpenGLES3x;
    case 4: return kGfxRendererMetal;
    default: return kGfxRendererNull;
    }
}
} // namespace

FixedCallbackList<int>& GetGfxDeviceEventCallbacks(int index)
{
    // Constant-initialised: registrants may run before main.
    static FixedCallbackList<int> s_Lists[2];
    return s_Lists[index & 1];
}

Mutex& GetGfxDeviceMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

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

GfxThreadingMode AdjustGfxThreadingModeForRenderer(GfxThreadingMode mode, int r)
{
    if (r < 2 || r > 23)
        return kGfxThreadingModeDirect;
    GfxThreadingMode m = mode;
    if ((m == 3 || m == 4) && (r == 8 || r == 11 || r == 22))
        m = kGfxThreadingModeThreaded;
    if (m == 4 && !(r == 13 || r == 18 || r == 21 || r == 23))
        m = kGfxThreadingModeClientWorkerJobs;
    switch (r)
    {
    case 2: case 4: case 12: case 13: case 14: case 16: case 18: case 21: case 22: case 23: return m;
    default: return kGfxThreadingModeDirect;
    }
}

GfxThreadingMode GetGfxThreadingMode()
{
    return g_ThreadingMode;
}

void SetGfxThreadingMode(GfxThreadingMode mode)
{
    g_ThreadingMode = mode;
}

bool IsGfxDevicePresent()
{
    return __atomic_load_n(&g_GfxDevice, __ATOMIC_ACQUIRE) != nullptr;
}

GfxDevice& GetGfxDevice()
{
    return *__atomic_load_n(&g_GfxDevice, __ATOMIC_ACQUIRE);
}

GfxDevice& GetGfxDeviceCopy()
{
    return GetGfxDevice();
}

GfxDevice& GetUnderlyingGfxDevice()
{
    return *__atomic_load_n(&g_UnderlyingGfxDevice, __ATOMIC_ACQUIRE);
}

GfxDevice& GetUnderlyingGfxDeviceCopy()
{
    return GetUnderlyingGfxDevice();
}

GfxDevice* GetGfxDevicePointer()
{
    return __atomic_load_n(&g_GfxDevice, __ATOMIC_ACQUIRE);
}

GfxDevice* GetUnderlyingGfxDevicePointer()
{
    return __atomic_load_n(&g_UnderlyingGfxDevice, __ATOMIC_ACQUIRE);
}

void SetGfxDevice(GfxDevice* device)
{
    __atomic_store_n(&g_GfxDevice, device, __ATOMIC_RELEASE);
}

void SetUnderlyingGfxDevice(GfxDevice* device)
{
    __atomic_store_n(&g_UnderlyingGfxDevice, device, __ATOMIC_RELEASE);
}

bool IsGfxDeviceOwnerThread()
{
    return uintptr_t(pthread_self()) == __atomic_load_n(&g_OwnerThread, __ATOMIC_ACQUIRE);
}

void SetGfxDeviceOwnerThread(uintptr_t thread)
{
    __atomic_store_n(&g_OwnerThread, thread, __ATOMIC_RELEASE);
    if (GfxDevice* underlying = GetUnderlyingGfxDevicePointer())
        underlying->SetCurrentThreadContext(thread);
}

void SetGfxBackendFactoryForTests(GfxBackendFactory factory)
{
    g_TestFactory = factory;
}

GfxDevice* CreateBackendGfxDevice(int renderer)
{
    SetGfxDeviceOwnerThread(uintptr_t(pthread_self()));
    if (g_TestFactory != nullptr)
        return g_TestFactory(renderer);
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
    case kGfxRendererOpenGLES3x:
    case kGfxRendererOpenGLCore: return CreateGfxDeviceGLES(renderer);
    case kGfxRendererMetal: return CreateGfxDeviceMetal();
    default: return nullptr;
    }
}

GfxDevice* CreateGfxDevice(int renderer, uint32_t flags)
{
    const GfxThreadingMode saved = g_ThreadingMode;
    g_ThreadingMode = AdjustGfxThreadingModeForRenderer(saved, renderer);
    GfxDevice* device = CreateClientGfxDevice(renderer, flags);
    if (device == nullptr)
        g_ThreadingMode = saved;
    return device;
}

GfxDevice* InitializeGfxDevice()
{
    const GfxThreadingMode chosen = ChooseGfxThreadingMode();
    g_ThreadingMode = chosen;
    GetGlobalCallbacks().beforeGraphicsDeviceCreate.Invoke();
    const int renderer = RendererFromRenderingAPI(GetShellRenderingAPI());
    GfxDevice* device = CreateGfxDevice(renderer, 0);
    if (device == nullptr)
    {
        g_ThreadingMode = chosen;
        return nullptr;
    }
    SetGfxDevice(device);
    if (g_ThreadingMode == kGfxThreadingModeDirect)
    {
        SetUnderlyingGfxDevice(device);
        SetGfxDeviceOwnerThread(uintptr_t(pthread_self()));
    }
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.FinishDeviceCaps(renderer);
    CreateRendererRegistry();
    if (caps.hasGPUFences)
        CreateGPUFencePool();
    RenderTexture::MakeActiveTarget(nullptr, 0, -1, 0, 0);
    NotifyGfxInited();
    return device;
}

int GfxDeviceFrameEndHook(int argument)
{
    RunGfxDelayedDeletions();
    GfxDevice& device = GetGfxDevice();
    if (device.ShouldSkipFrameEndHook(argument))
        return 1;
    device.SyncAsyncCommands();
    device.AdvanceDynamicVBOFrame(NextDynamicVBOFrame());
    PollGPUFencePool();
    return 0;
}

void DestroyUnderlyingGfxDevice()
{
    GfxDevice* device = GetUnderlyingGfxDevicePointer();
    if (device == nullptr)
        return;
    if (device == GetGfxDevicePointer())
        SetGfxDevice(nullptr);
    SetUnderlyingGfxDevice(nullptr);
    delete device;
}

void DestroyGfxDevice()
{
    GfxDevice* device = GetGfxDevicePointer();
    if (device == nullptr)
        return;
    SetGfxDevice(nullptr);
    if (device == GetUnderlyingGfxDevicePointer())
        SetUnderlyingGfxDevice(nullptr);
    delete device;
    GetGraphicsCaps().Reset();
    NativeResourceMap::ReleaseAll();
    DestroyRendererRegistry();
    if (GPUFencePoolExists())
        DestroyGPUFencePool();
}

void SyncGfxDeviceAsyncCommands()
{
    if (GfxDevice* device = GetGfxDevicePointer())
        device->SyncAsyncCommands();
}

uint32_t FindSupportedFormatForKind(int kind)
{
    static const uint32_t kCandidates[3][3] = {{0, 0, 0}, {90, 92, 94}, {92, 94, 94}};
    if (kind < 0 || kind > 2)
        return 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t format : kCandidates[kind])
        if (caps.IsFormatSupported(format, kUsageRender, 0))
            return format;
    return kCandidates[kind][2];
}

void PollGPUFencePool()
{
    PollGPUFencePoolIfPresent();
}

void ReloadDeviceResources(uint32_t flags)
{
    if ((flags & 4) != 0)
        ReloadAllTextures(true, true);
    if ((flags & 2) != 0)
        LOG_ERROR("Cannot reload shaders on this platform");
    if ((flags & 1) != 0)
        ReleaseAllRenderTextures();
}
