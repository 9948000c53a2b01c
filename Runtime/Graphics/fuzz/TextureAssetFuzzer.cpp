// Any bytes as the stored data of a texture (the first byte picks the byte
// order and the class: 2D, cube, volume, 2D array, cube array, render
// texture or sparse texture): read as a stream and by name through the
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
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/SparseTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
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
void CheckStore(const Object& object)
{
    if (const VolumeTextureBase* volume = dynamic_cast<const VolumeTextureBase*>(&object))
    {
        if (volume->GetData() == nullptr)
            return;
        uint64_t expected = 0;
        const int w = volume->GetDataWidth(), h = volume->GetDataHeight(), f = volume->GetTextureFormat();
        if (volume->GetDimension() == 3)
            expected = Texture3D::ComputeDataSize(w, h, volume->GetDepth(), f, volume->GetMipmapCount());
        else
            expected = CalculateImageMipMapSize(w, h, f, volume->GetMipmapCount()) * uint64_t(volume->GetImageCount());
        if (volume->GetDataSize() != expected)
            std::abort();
        return;
    }
    const Texture2D* texture2D = dynamic_cast<const Texture2D*>(&object);
    if (texture2D == nullptr)
        return;
    const Texture2D& texture = *texture2D;
    const SharedTextureData* store = texture.GetTextureData();
    if (store == nullptr)
        return;
    if (store->GetDataSize() < store->GetImageSize() * uint64_t(store->GetImageCount()))
        std::abort();
    // A crunched image is the compressed file, of any size; others hold the chain.
    if (IsCrunchedTextureFormat(store->GetFormat()))
        return;
    const uint64_t chain = CalculateImageMipMapSize(store->GetWidth(), store->GetHeight(), store->GetFormat(),
                                                    store->GetMipCount());
    if (store->GetImageSize() != 0 && store->GetImageSize() != chain)
        std::abort();
}

void ReadBoth(Texture& texture, const dynamic_array<uint8_t>& bytes, bool swap)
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
    if (RenderTexture* target = dynamic_cast<RenderTexture*>(&texture))
    {
        // A loaded descriptor must stay inside the tables it indexes.
        const RenderTextureDescriptor& d = target->GetDescriptor();
        if (d.colorFormat < 0 || d.colorFormat >= kRenderTextureFormatTableCount || d.depthFormat < 0 ||
            d.depthFormat > 2 || d.dimension < 2 || d.dimension > 6)
            std::abort();
        target->CreateGPUResources();
        target->Release();
    }
}

Texture* MakeOfKind(int kind)
{
    switch (kind)
    {
    case 1:
        return Make<Cubemap>();
    case 2:
        return Make<Texture3D>();
    case 3:
        return Make<Texture2DArray>();
    case 4:
        return Make<CubemapArray>();
    case 5:
        return Make<RenderTexture>();
    case 6:
        return Make<SparseTexture>();
    default:
        return Make<Texture2D>();
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    g_Device = new RecordingGfxDevice();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.has3DTextures = true;
    caps.shaderCaps |= 0x400 | 0x2000;
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderTextureSize = 16384;
    caps.maxTextureArraySlices = 2048;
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
    Texture* texture = MakeOfKind((data[0] >> 1) & 7);
    ReadBoth(*texture, bytes, swap);
    texture->PrepareForDestroy();
    Object::DestroyAndFree(texture);
    return 0;
}
