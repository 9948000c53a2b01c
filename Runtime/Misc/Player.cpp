#include "Runtime/Misc/Player.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
bool g_RuntimeInitialized = false;
} // namespace

void PlayerRuntimeInitCore()
{
    if (g_RuntimeInitialized)
        return;
    RecordMainThreadAtStartup();
    g_RuntimeInitialized = true;
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
}

void PlayerRuntimeCleanupCore()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RuntimeInitCallbacks::RunCleanup();
    VirtualFileSystem::Destroy();
    MemoryManager::Get().FrameMaintenance(true);
    LogSystemCleanup();
    CleanupMemory();
}

bool IsPlayerRuntimeInitialized()
{
    return g_RuntimeInitialized;
}
