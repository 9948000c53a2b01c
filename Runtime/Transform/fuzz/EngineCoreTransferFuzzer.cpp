// Any bytes as the stored data of a transform or a tag manager (the first
// byte picks, and the byte order): read as a stream and by name through the
// class's type tree, then the transform's consistency check. Nothing may
// crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Transform/tests/TransformTestEnvironment.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/tests/SerializeTestUtility.h"

namespace
{
template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// Streamed, then by name through the class's own tree.
void ReadBoth(Object& object, const dynamic_array<uint8_t>& bytes, bool swap)
{
    ReadObjectFromVector(object, bytes, 0);
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    BlockStreamReader& reader = transfer.Begin(tree, 0, int64_t(bytes.size()), swap ? TransferOptions::SwapEndianness : 0u,
                                               kMemTempAlloc);
    reader.InitRead(cache, 0, bytes.size());
    object.TransferTolerantRead(transfer);
    reader.EndRead();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    // References to other files resolve through the file systems, as after
    // the runtime start.
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const bool swap = (data[0] & 1) != 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(data + 1, data + size);
    LogCapture quiet;
    if ((data[0] & 2) == 0)
    {
        Transform* t = Make<Transform>();
        ReadBoth(*t, bytes, swap);
        t->CheckConsistency();
        TransformTestAccess::Children(*t).clear();
        TransformTestAccess::SetFather(*t, nullptr);
        Object::DestroyAndFree(t);
    }
    else
    {
        TagManager* tags = Make<TagManager>();
        ReadBoth(*tags, bytes, swap);
        Object::DestroyAndFree(tags);
    }
    return 0;
}
