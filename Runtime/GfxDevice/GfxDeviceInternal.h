#pragma once
// Device-layer internals shared by the device's translation units; not for
// other modules.
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Threads/Mutex.h"

class GeometryJobSet;

// Waited for before constant blocks and async commands run.
struct JobFence
{
    void* handle = nullptr; // JobCompletionHandle group, or null when nothing is pending
};
void WaitForJobFence(JobFence* fence);

struct GfxDeviceAsyncCommand
{
    GfxDevice* device = nullptr;
    void (*onComplete)(GfxDeviceAsyncCommand* command) = nullptr;
};

struct GfxAsyncReadbackData
{
    virtual ~GfxAsyncReadbackData() = default;
    int32_t status = 0;
};
struct GfxAsyncReadbackRequest
{
    int32_t unused = 0;
};

// Process-wide render-event callbacks of native plug-ins.
struct RenderEventCallbackList
{
    void (*callbacks[16])(void* eventRecord) = {};
    int count = 0;
};
RenderEventCallbackList& GetRenderEventCallbacks();

// The process-wide device mutex (guards GetDynamicVBO).
Mutex& GetGfxDeviceMutex();
// Polls the GPU fence pool when one exists.
void PollGPUFencePool();

// The per-sub-pass actions the render-pass emulation computed.
struct SubPassActions
{
    dynamic_array<uint32_t> colorLoad;
    dynamic_array<uint32_t> colorStore;
    uint32_t depthLoad = 0;
    uint32_t depthStore = 0;
};

struct GfxDevicePrivate
{
    explicit GfxDevicePrivate(MemLabelId label);
    ~GfxDevicePrivate();
    void WaitAsyncCommands();

    dynamic_array<TextureID> deviceTextureIDs;
    dynamic_array<uint8_t> scratch;
    GfxRenderPassDesc* renderPass; // copy of the current pass
    dynamic_array<SubPassActions> subPassActions;
    dynamic_array<void*> pendingAsyncJobs; // JobCompletionHandle groups
    GeometryJobSet* geometryJobs;
};
