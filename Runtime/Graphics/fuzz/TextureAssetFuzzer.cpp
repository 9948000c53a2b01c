// Any bytes as the stored data of a texture (the first byte picks the class,
// 2D or cube, and the byte order): read as a stream and by name through the
// class's type tree, then loaded onto a recording device. A layout that does
// not hold together must load empty; nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/ImageOperations.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/TransferOptions.h"

namespace
{
RecordingGfxDevice* g_Device = nullptr;

template<class T>
T* Make()
{
    return static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), 0, kMemBaseObject, kCreateObjectDefault));
}

// A store that exists must be as large as the layout it claims.
void CheckStore(const Texture2D& texture)
{
    const SharedTextureData* store = texture.GetTextureData();
    if (store == nullptr)
        return;
    const uint64_t chain = CalculateImageMipMapSize(store->GetWidth(), store->GetHeight(), store->GetFormat(),
                                                    store->GetMipCount());
    if (store->GetDataSize() < store->GetImageSize() * uint64_t(store->GetImageCount()) ||
        (store->GetImageSize() != 0 && store->GetImageSize() != chain))
        std::abort();
}

void ReadBoth(Texture2D& texture, const dynamic_array<uint8_t>& bytes, bool swap)
{
    ReadObjectFromVector(texture, bytes, 0);
    CheckStore(texture);
    TypeTree tree;
    GenerateTypeTree(texture, tree, 0);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    BlockStreamReader& reader =
        transfer.Begin(tree, 0, int64_t(bytes.size()), swap ? TransferOptions::SwapEndianness : 0u, kMemTempAlloc);
    reader.InitRead(cache, 0, bytes.size());
    texture.TransferTolerantRead(transfer);
    reader.EndRead();
    CheckStore(texture);
    texture.AfterLoad(kAfterLoadFromFile);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    g_Device = new RecordingGfxDevice();
    SetGfxDevice(g_Device);
    SetUnderlyingGfxDevice(g_Device);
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
    g_Device->ClearEvents();
    Texture2D* texture = (data[0] & 2) == 0 ? Make<Texture2D>() : Make<Cubemap>();
    ReadBoth(*texture, bytes, swap);
    Object::DestroyAndFree(texture);
    return 0;
}
