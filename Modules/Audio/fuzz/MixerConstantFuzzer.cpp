// Any bytes as the stored data of an audio mixer (the first byte picks the
// byte order): read as a stream and by name through the mixer's type tree;
// a constant that is kept must pass the check, answer its lookups and
// build a mixer graph that updates, mixes and is torn down.
// Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Modules/Audio/Public/AudioMixer.h"
#include "Modules/Audio/Public/mixer/AudioMixerRuntime.h"
#include "platform/audiokit/AudioKit.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "serialize/MemoryCacheReader.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"

namespace
{
audiokit::System* Kit()
{
    static audiokit::System* system = [] {
        audiokit::System* created = nullptr;
        audiokit::System::Create(&created);
        created->setOutput(audiokit::kOutputNoSoundManual);
        created->setDSPBufferSize(64, 2);
        created->init(32, 0, nullptr);
        return created;
    }();
    return system;
}

// Graphs of a size the authoring tool makes; bigger ones only cost time.
void Run(const AudioMixerConstant& c)
{
    if (c.groupCount > 64 || c.effectCount > 64 || GetAudioMixerParameterCount(c) > 4096 || c.numSideChainBuffers > 64)
        return;
    audio::memory::HeapAllocator allocator(kMemAudio);
    AudioMixerMemory* memory = CreateAudioMixerMemory(c, Kit(), allocator, 0, true);
    if (memory == nullptr)
        return;
    for (uint32_t g = 0; g < c.groupCount; ++g)
        SetGroupMuted(c, *memory, g, (g & 1) != 0);
    ApplyEffectBypass(c, *memory);
    audiokit::ChannelGroup* device = nullptr;
    Kit()->getMasterChannelGroup(&device);
    AttachMasterToChannelGroup(*memory, device);
    if (c.exposedParameterCount != 0)
        SetExposedParameter(*memory, 0, -3.0f);
    TransitionToSnapshot(*memory, int(c.snapshotCount - 1), 0.5f);
    UpdateAudioMixerMemory(c, *memory, Kit(), 0.25f, 1e-8f);
    SetMixerSuspended(*memory, false);
    int channels = 0;
    Kit()->getSoftwareFormat(nullptr, &channels);
    std::vector<float> out(size_t(64) * size_t(channels));
    Kit()->mix(out.data(), 64);
    Kit()->mix(out.data(), 64);
    DestroyAudioMixerMemory(memory, c, Kit(), allocator);
}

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
    Run(*c);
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
