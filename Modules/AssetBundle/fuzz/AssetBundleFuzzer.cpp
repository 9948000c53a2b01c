// Any bytes (after a first byte that picks the reader) as the stored data of
// an asset bundle object, as a bundle manifest, or as a whole bundle loaded
// from memory and unloaded again. Every path lookup and preload range of a
// bundle that reads must stay inside its tables; nothing may crash, hang or
// leak.
#include <cstddef>
#include <cstdint>

#include "Modules/AssetBundle/AssetBundle.h"
#include "Modules/AssetBundle/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Modules/AssetBundle/AssetBundleManager.h"
#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Misc/EngineInitialization.h"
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

void Probe(AssetBundle& bundle)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    const AssetBundle::Range all = bundle.GetAll();
    for (AssetBundle::Iterator entry = all.first; entry != all.second; ++entry)
    {
        bundle.GetPathRange(entry->first.c_str());
        bundle.CollectPreloadForAsset(entry->second.asset.GetInstanceID(), ids);
        bundle.CollectPreloadRange(entry->second, ids);
    }
    bundle.CollectPreloadRange(bundle.m_MainAsset, ids);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    VirtualFileSystem::Create();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
    InitializeEngineGraphics();
    InstallAssetBundleInterface();
    // Bundles from memory never touch the disk cache here.
    CachingManager::SetCachingRootOverride("mem:/fuzz-cache");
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
    switch ((data[0] >> 1) % 3)
    {
    case 0:
    {
        AssetBundle* bundle = Make<AssetBundle>();
        ReadBoth(*bundle, bytes, swap);
        Probe(*bundle);
        Object::DestroyAndFree(bundle);
        break;
    }
    case 1:
    {
        AssetBundleManifest* manifest = Make<AssetBundleManifest>();
        ReadBoth(*manifest, bytes, swap);
        Object::DestroyAndFree(manifest);
        break;
    }
    default:
    {
        AssetBundle* bundle = LoadFromMemory(bytes.data(), bytes.size(), 0);
        if (bundle != nullptr)
        {
            Probe(*bundle);
            AssetTypeFilter everything;
            bundle->LoadAssetWithSubAssets("", everything);
            bundle->Unload(true, true);
        }
        break;
    }
    }
    return 0;
}
