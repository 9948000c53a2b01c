// Any bytes as the stored data of an audio mixer (the first byte picks the
// byte order): read as a stream and by name through the mixer's type tree;
// a constant that is kept must pass the check and answer its lookups.
// Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>

#include "Modules/Audio/Public/AudioMixer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"

namespace
{
void Probe(const AudioMixer& mixer)
{
    const AudioMixerConstant* c = mixer.GetConstant();
    if (c == nullptr)
        return;
    if (!CheckAudioMixerConstant(*c, nullptr))
        __builtin_trap();
    GetSnapshotIndexByName(*c, "Snapshot");
    GetExposedParameterIndexByName(*c, "Volume");
    FindGroupIndexByGUID(*c, GUID());
    for (int32_t type = 1000; type < 1004; ++type)
        GetPluginEffectName(*c, type);
    for (uint32_t g = 0; g < c->groupCount; ++g)
        GetNameFromBuffer(c->groupNameBuffer.Get(), c->groupNameBufferSize, g);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeMemory();
    RuntimeInitCallbacks::RunInit();
    InitializeEngine();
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
    AudioMixer* mixer = static_cast<AudioMixer*>(
        Object::Produce(TypeOf<AudioMixer>(), TypeOf<AudioMixer>(), 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromVector(*mixer, bytes, swap ? TransferOptions::SwapEndianness : 0u);
    Probe(*mixer);

    TypeTree tree;
    GenerateTypeTree(*mixer, tree, 0);
    MemoryCacheReader cache(bytes);
    SafeReadTransfer transfer;
    BlockStreamReader& reader =
        transfer.Begin(tree, 0, int64_t(bytes.size()), swap ? TransferOptions::SwapEndianness : 0u, kMemTempAlloc);
    reader.InitRead(cache, 0, bytes.size());
    mixer->TransferTolerantRead(transfer);
    reader.EndRead();
    Probe(*mixer);
    Object::DestroyAndFree(mixer);
    return 0;
}
