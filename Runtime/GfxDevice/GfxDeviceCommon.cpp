// Device state kept out of GfxDevice.h and the geometry-job operations.
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceInternal.h"
#include "Runtime/GfxDevice/GfxRenderPass.h"
#include "Runtime/Jobs/JobCompletionHandle.h"

GfxDevicePrivate::GfxDevicePrivate(MemLabelId label)
    : deviceTextureIDs(label), scratch(label), subPassActions(label), pendingAsyncJobs(label)
{
    renderPass = BRUME_NEW(GfxRenderPassDesc, kMemGfxDevice)();
    geometryJobs = BRUME_NEW(GeometryJobSet, kMemGfxDevice)(label);
}

GfxDevicePrivate::~GfxDevicePrivate()
{
    BRUME_DELETE(geometryJobs, kMemGfxDevice);
    BRUME_DELETE(renderPass, kMemGfxDevice);
}

void GfxDevicePrivate::WaitAsyncCommands()
{
    // Newest first.
    while (!pendingAsyncJobs.empty())
    {
        JobCompletionHandle* handle = static_cast<JobCompletionHandle*>(pendingAsyncJobs.back());
        pendingAsyncJobs.pop_back();
        handle->WaitAndClear();
    }
}

void WaitForJobFence(JobFence* fence)
{
    if (fence == nullptr || fence->handle == nullptr)
        return;
    static_cast<JobCompletionHandle*>(fence->handle)->WaitAndClear();
    fence->handle = nullptr;
}

RenderEventCallbackList& GetRenderEventCallbacks()
{
    static RenderEventCallbackList s_List;
    return s_List;
}

void GfxDevice::ScheduleGeometryJobs(GeometryJobFunc job, void* entries, int count)
{
    m_Private->geometryJobs->ScheduleBufferJobs(*this, job, static_cast<GeometryBufferJobEntry*>(entries), count);
}

void GfxDevice::ScheduleGeometryJobsWithCallback(GeometryJobFunc job, GeometryAfterScheduleFunc afterSchedule,
                                                 void* entries, int count)
{
    m_Private->geometryJobs->ScheduleCallbackJobs(*this, job, afterSchedule,
                                                  static_cast<GeometryCallbackJobEntry*>(entries), count);
}

void GfxDevice::ScheduleDynamicVBOGeometryJobs(GeometryJobWithIndexFunc job, GeometryAfterScheduleFunc afterSchedule,
                                               void* jobData, int count, GfxPrimitiveType topology,
                                               DynamicVBOChunkHandle* outChunk)
{
    m_Private->geometryJobs->ScheduleDynamicBufferJobs(*this, job, afterSchedule, jobData, count, topology, outChunk);
}

void GfxDevice::PutGeometryJobFence(uint32_t fence)
{
    m_Private->geometryJobs->PutFence(*this, fence);
}

void GfxDevice::EndGeometryJobFrame()
{
    m_Private->geometryJobs->EndFrame(*this);
}
