// Any bytes as a serialized file, loaded the way the player loads a file:
// the persistent manager opens it, makes and reads every object it lists
// (resolving the references between them) and activates them; then the
// objects are destroyed and the file closed. Malformed input must give a
// refused file or objects with whatever could be read, never a crash, a
// hang or a leak.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/PersistentManager.h"
#include "serialize/tests/SerializedFileTestObjects.h"

namespace
{
const char kPath[] = "mem:/fuzz/input.assets";
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LogCapture quiet;
    if (!WriteBytesToFile(data, size, kPath))
        return 0;
    PersistentManager& manager = *GetPersistentManager();
    const core::string path(kPath);
    manager.LoadFileAndActivate(path);

    dynamic_array<int32_t> loaded;
    manager.LoadedObjectsOfFile(path, loaded);
    for (int32_t id : loaded)
        Object::DestroyAndFree(ObjectRegistry::Get()->Find(id));
    manager.ForgetFileObjects(path);
    manager.CloseFileByPath(path, true);
    LoadEvents().clear();
    return 0;
}
