#pragma once
// What the kit asks of its host: an error callback, an allocator, the
// engine's pair filter, and the step itself.
#include <atomic>

#include "platform/physicskit/PxPhysicsAPI.h"

// Kit reports become log entries "[Physics.PhysX] ..."; debug and
// performance warnings are dropped.
class ErrorStream : public pxkit::PxErrorCallback
{
public:
    void reportError(pxkit::PxErrorCode::Enum code, const char* message, const char* file, int line) override;
};

// Kit memory under the physics label, 16-byte aligned.
class NovodexAllocator : public pxkit::PxAllocatorCallback
{
public:
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* ptr) override;
};

// Runs kit tasks as engine jobs (on the calling thread while no job system
// exists).
class PhysxJobDispatcher : public pxkit::PxCpuDispatcher
{
public:
    void submitTask(pxkit::PxBaseTask& task) override;
    // The job workers and the main thread, which helps while it waits.
    uint32_t getWorkerCount() const override;
};

// The continuation of every step: the waiting thread runs other jobs until
// the kit's last task has run this one.
class CompletionTask : public pxkit::PxBaseTask
{
public:
    void Bind(pxkit::PxScene& scene)
    {
        m_Scene = &scene;
        m_Done.store(false, std::memory_order_relaxed);
    }
    void run() override { m_Done.store(true, std::memory_order_release); }
    void release() override {}
    const char* getName() const override { return "Completion Task"; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    void WaitForCompletion();

private:
    std::atomic<bool> m_Done{false};
    pxkit::PxScene* m_Scene = nullptr;
};

ErrorStream& GetErrorStream();
NovodexAllocator& GetNovodexAllocator();
PhysxJobDispatcher& GetPhysxJobDispatcher();

// Which shape pairs interact, and what they report (filter words of the
// colliders: layer and wanted reports, collider identity, actor kind).
pxkit::PxFilterFlags PhysicsFilterShader(pxkit::PxFilterObjectAttributes attributes0, pxkit::PxFilterData data0,
                                         pxkit::PxFilterObjectAttributes attributes1, pxkit::PxFilterData data1,
                                         pxkit::PxPairFlags& pairFlags);

// One kit step as a task through the dispatcher; the main thread helps with
// jobs until it is done, and the scene's callback receives its events
// before this returns.
void RunKitStep(pxkit::PxScene& scene, float step);
