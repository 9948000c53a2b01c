#pragma once
// The render thread's side of the threaded device: reads the client's
// commands and replays them on the real device, answering synchronous
// commands through its reply semaphore.
#include <atomic>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Graphics/DynamicVBO.h"
#include "Runtime/Threads/PlatformSemaphore.h"

class AtomicQueue;
class GfxDevice;
class GpuProgram;
class GpuProgramHolder;
class Thread;
class ThreadedDisplayList;

// A GPU program the main thread needs made on the render thread at once.
struct GpuProgramRequest
{
    int32_t programType = 0;
    dynamic_array<uint8_t> code{kMemTempJobAlloc}; // a copy of the program
    GpuProgramHolder* holder = nullptr;
    GpuProgram* result = nullptr;
    PlatformSemaphore done;
};

class GfxDeviceWorker
{
public:
    explicit GfxDeviceWorker(ThreadedStreamBuffer* commandQueue);
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    void SetRealDevice(GfxDevice* device) { m_RealDevice = device; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }

    // Starts "BrumeGfxDeviceWorker"; the calling thread gives the real device up first.
    void StartRenderThread();
    bool HasThread() const { return m_Thread != nullptr; }
    // Joins the thread once it has run Quit.
    void WaitForThreadExit();

    // Replays commands of `stream` until Quit (false) or the end of a display list (true).
    bool RunCommands(ThreadedStreamBuffer& stream);
    // Plays a display list's bytes on the calling thread; the bytes stay
    // as they are and can be played again.
    void PlayRecordedStream(ThreadedDisplayList& list);

    // Queues a request the next RunSynchronousRequests answers (any thread).
    void PostGpuProgramRequest(GpuProgramRequest* request);

    // Client side waits.
    void WaitForSignal() { m_ReplySemaphore.Wait(); }
    void WaitForPresent() { m_PresentSemaphore.Wait(); }
    // Waits until `fence` (a value the client handed out) has run.
    void WaitForCPUFence(uint32_t fence);
    uint32_t GetCompletedCPUFence() const { return m_CompletedCPUFence.load(std::memory_order_acquire); }

    uint64_t GetExecutedCommandCount() const { return m_ExecutedCommands; }
    static int GetThreadPriority() { return 5; }
    static int GetThreadProcessor() { return -1; }

private:
    static void* ThreadMain(void* worker);
    bool RunCommand(GfxCommandReader& reader);
    void Reply() { m_ReplySemaphore.Signal(); }
    void RunSynchronousRequests();

    ThreadedStreamBuffer* m_CommandQueue;
    GfxDevice* m_RealDevice = nullptr;
    Thread* m_Thread = nullptr;
    GfxCommandReader m_Reader;
    PlatformSemaphore m_ReplySemaphore;
    PlatformSemaphore m_PresentSemaphore;
    PlatformSemaphore m_FenceSemaphore;
    std::atomic<uint32_t> m_CompletedCPUFence{0};
    uint32_t m_LastCommand = 0;
    bool m_OwnsRealDevice = false; // render thread only
    AtomicQueue* m_Requests;
    uint32_t m_CommandsSincePublish = 0;
    uint64_t m_ExecutedCommands = 0;
    // The real chunks of the last uploaded dynamic-VBO chunk and of the last
    // one geometry jobs filled, for their draws, under the client's ids.
    DynamicVBOChunkHandle m_DynamicChunk;
    uint32_t m_DynamicChunkID = 0;
    DynamicVBOChunkHandle m_JobChunk;
    uint32_t m_JobChunkID = 0;
    // Each stage's parameter values of the SetShaders being run.
    dynamic_array<uint8_t> m_StageValues[kShaderStageCount];
};
