#include "serialize/bench/BenchEngine.h"

#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/tests/SerializedFileTestObjects.h"

void EnsureEngine()
{
    static bool started = [] {
        VirtualFileSystem::Create();
        GetVirtualFileSystem()->AcquireMemoryFileSystem();
        RuntimeInitCallbacks::RunInit();
        InitializeEngine();
        InitializeEngineGraphics();
        RecordLoadEvents() = false;
        return true;
    }();
    (void)started;
}
