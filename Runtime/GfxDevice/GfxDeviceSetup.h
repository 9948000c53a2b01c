#pragma once
// Creating, publishing and destroying the graphics device, and the choice of
// how rendering is threaded.
#include <cstdint>

class GfxDevice;

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,              // the device is used on the main thread
    kGfxThreadingModeNonThreadedClient = 1,   // commands recorded and replayed without a render thread
    kGfxThreadingModeThreaded = 2,            // a render thread replays the recorded commands
    kGfxThreadingModeClientWorkerJobs = 3,    // graphics-jobs variants of 2
    kGfxThreadingModeClientNativeJobs = 4,
};

// "force-gfx-direct", then "force-gfx-st", then "force-gfx-mt"; otherwise an
// interactive run (no "batchmode", "runTests", "runEditorTests" or
// "automated" launch flag) renders threaded unless "gfx-disable-mt-rendering"
// is set or there is only one processor, and an automated run uses the client
// without a render thread.
GfxThreadingMode ChooseGfxThreadingMode();
// The same rule for a given processor count.
GfxThreadingMode ChooseGfxThreadingMode(int processorCount);
// The mode a renderer can run in (OpenGL ES always runs direct).
GfxThreadingMode AdjustGfxThreadingModeForRenderer(GfxThreadingMode mode, int renderer);
GfxThreadingMode GetGfxThreadingMode();
void SetGfxThreadingMode(GfxThreadingMode mode);

// Access, from any thread.
bool IsGfxDevicePresent();
GfxDevice& GetGfxDevice();
GfxDevice& GetGfxDeviceCopy();
GfxDevice& GetUnderlyingGfxDevice();
GfxDevice& GetUnderlyingGfxDeviceCopy();
GfxDevice* GetGfxDevicePointer();
GfxDevice* GetUnderlyingGfxDevicePointer();
void SetGfxDevice(GfxDevice* device);
void SetUnderlyingGfxDevice(GfxDevice* device);
bool IsGfxDeviceOwnerThread();
void SetGfxDeviceOwnerThread(uintptr_t thread);

// Creation. Backends answer null where they cannot run.
GfxDevice* CreateGfxDevice(int renderer, uint32_t flags);
GfxDevice* CreateBackendGfxDevice(int renderer);
// Chooses the threading mode, creates the device for the rendering API the
// shell chose and publishes it; null (nothing published) on failure.
GfxDevice* InitializeGfxDevice();
// Tests install a factory for backend creation; null restores the real one.
typedef GfxDevice* (*GfxBackendFactory)(int renderer);
void SetGfxBackendFactoryForTests(GfxBackendFactory factory);

void DestroyGfxDevice();
void DestroyUnderlyingGfxDevice();
void SyncGfxDeviceAsyncCommands();
// Depth formats by kind: 0 none, 1 (90, 92, 94), 2 (92, 94, 94).
uint32_t FindSupportedFormatForKind(int kind);
// The two device-event callback lists (128 entries each) other subsystems
// register in; index 0 or 1.
template<class... Args>
class FixedCallbackList;
FixedCallbackList<int>& GetGfxDeviceEventCallbacks(int index);
// The end-of-frame hook installed by InitializeGfxDevice.
int GfxDeviceFrameEndHook(int argument);
