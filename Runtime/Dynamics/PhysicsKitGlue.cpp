#include "Runtime/Dynamics/PhysicsKitGlue.h"

#include <cstdio>
#include <thread>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"

using namespace pxkit;

void ErrorStream::reportError(PxErrorCode::Enum code, const char* message, const char* file, int line)
{
    if (code == PxErrorCode::eDEBUG_WARNING || code == PxErrorCode::ePERF_WARNING)
        return;
    char buffer[10240];
    std::snprintf(buffer, sizeof(buffer), "[Physics.PhysX] %s", message != nullptr ? message : "");
    LogEntry entry;
    entry.message = buffer;
    if (code == PxErrorCode::eDEBUG_INFO)
    {
        entry.mode = LogMode::kLog;
        LogSubmitEntry(entry);
        return;
    }
    entry.mode = LogMode::kError;
    entry.file = file != nullptr ? file : "";
    entry.line = line;
    LogSubmitEntry(entry);
}

void* NovodexAllocator::allocate(size_t size, const char*, const char*, int)
{
    return BRUME_MALLOC_ALIGNED(kMemPhysics, size, 16);
}

void NovodexAllocator::deallocate(void* ptr)
{
    if (ptr != nullptr)
        BRUME_FREE(kMemPhysics, ptr);
}

ErrorStream& GetErrorStream()
{
    static ErrorStream s;
    return s;
}

NovodexAllocator& GetNovodexAllocator()
{
    static NovodexAllocator a;
    return a;
}

PxFilterFlags PhysicsFilterShader(PxFilterObjectAttributes attributes0, PxFilterData data0,
                                  PxFilterObjectAttributes attributes1, PxFilterData data1, PxPairFlags& pairFlags)
{
    PhysicsManager* manager = GetPhysicsManagerIfExists();
    const bool ignoreLayers = manager != nullptr && manager->GetIgnoreLayerCollision(data0.word0 & 0xFF, data1.word0 & 0xFF);
    const bool ignorePair = PhysicsManager::IsPairIgnoredByFilterData(data0, data1);
    // Bit 4: collisions off; bit 5: a mesh or height field (two never collide).
    if ((data0.word2 & 0x10) || (data1.word2 & 0x10) || ((data0.word2 & 0x20) && (data1.word2 & 0x20)) ||
        ignoreLayers || ignorePair)
        return PxFilterFlag::eSUPPRESS;
    pairFlags = static_cast<PxPairFlags>((data0.word0 | data1.word0) >> 8);
    pairFlags |= PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1)
                     ? PxPairFlags(PxPairFlag::eTRIGGER_DEFAULT)
                     : PxPairFlags(PxPairFlag::eCONTACT_DEFAULT);
    // Static against continuous, or dynamic against continuous dynamic.
    if (((data0.word2 & (data1.word2 >> 2)) | (data1.word2 & (data0.word2 >> 2))) & 0x3FF3)
        pairFlags |= PxPairFlag::eSOLVE_CONTACT | PxPairFlag::eDETECT_CCD_CONTACT;
    return PxFilterFlag::eDEFAULT;
}

namespace
{
void RunTask(void* task)
{
    auto* t = static_cast<PxBaseTask*>(task);
    t->run();
    t->release();
}
} // namespace

void PhysxJobDispatcher::submitTask(PxBaseTask& task)
{
    if (!JobSystem::Exists())
    {
        RunTask(&task);
        return;
    }
    JobSchedule(RunTask, &task, kJobScheduleKick);
}

uint32_t PhysxJobDispatcher::getWorkerCount() const
{
    return static_cast<uint32_t>(GetJobWorkerCount()) + 1;
}

PhysxJobDispatcher& GetPhysxJobDispatcher()
{
    static PhysxJobDispatcher dispatcher;
    return dispatcher;
}

void CompletionTask::WaitForCompletion()
{
    while (!IsDone())
        if (!JobSystem::ExecuteOneJob())
        {
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#else
            std::this_thread::yield();
#endif
        }
}

void RunKitStep(PxScene& scene, float step)
{
    static CompletionTask completion;
    completion.Bind(scene);
    scene.simulate(step, &completion);
    completion.WaitForCompletion();
    scene.fetchResults(true);
}
