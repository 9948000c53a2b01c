#pragma once
// Effects that are not kit built-ins run through one adapter: an effect
// definition (name, parameters, callbacks; the record native effect
// libraries hand over) becomes a kit DSP description whose callbacks
// forward to the effect's, with one instance state per unit. The engine
// describes its own units (the mixer's faders, side-chain points and
// capture sinks) the same way.
#include <cstddef>
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "platform/audiokit/AudioKitResult.h"

namespace audiokit
{
class System;
class DSP;
}
struct AudioEffectInstanceState;
struct AudioEffectState;

typedef int (*AudioEffectCallback)(AudioEffectInstanceState* state);
typedef int (*AudioEffectProcessCallback)(AudioEffectInstanceState* state, float* in, float* out, unsigned length,
                                          int inChannels, int outChannels);
typedef int (*AudioEffectSetPositionCallback)(AudioEffectInstanceState* state, unsigned position);
typedef int (*AudioEffectSetFloatCallback)(AudioEffectInstanceState* state, int index, float value);
typedef int (*AudioEffectGetFloatCallback)(AudioEffectInstanceState* state, int index, float* value, char* valueText);
typedef int (*AudioEffectGetFloatBufferCallback)(AudioEffectInstanceState* state, const char* name, float* buffer,
                                                 int count);

enum AudioEffectDefinitionFlags : uint64_t
{
    kAudioEffectSideChainTarget = 1,
    kAudioEffectSpatializer = 2,
    kAudioEffectAmbisonicDecoder = 4,
    kAudioEffectAppliesDistanceAttenuation = 8,
    kAudioEffectNeedsListenerMatrix = 16,
};

// Instance-state flags the host keeps.
enum AudioEffectStateFlags : uint32_t
{
    kAudioEffectStateMuted = 4,
    kAudioEffectStateSideChainTarget = 8,
};

struct AudioEffectParameterDefinition
{
    char name[16];
    char unit[16];
    const char* description;
    float min;
    float max;
    float defaultValue;
    float displayScale;
    float displayExponent;
    uint32_t padding;
};
static_assert(sizeof(AudioEffectParameterDefinition) == 64, "plug-in record layout");

struct AudioEffectDefinition
{
    uint32_t structSize;
    uint32_t paramStructSize;
    uint32_t apiVersion;
    uint32_t pluginVersion;
    uint32_t channels;
    uint32_t numParameters;
    uint64_t flags;
    char name[32];
    AudioEffectCallback create;
    AudioEffectCallback release;
    AudioEffectCallback reset;
    AudioEffectProcessCallback process;
    AudioEffectSetPositionCallback setPosition;
    AudioEffectParameterDefinition* parameterDefinitions;
    AudioEffectSetFloatCallback setFloatParameter;
    AudioEffectGetFloatCallback getFloatParameter;
    AudioEffectGetFloatBufferCallback getFloatBuffer;
};
static_assert(sizeof(AudioEffectDefinition) == 136, "plug-in record layout");

constexpr uint32_t kAudioEffectHostVersion = 0x10402;

class EffectDefinitionWrapper;

// What a spatializer plug-in shares with its source (the layout plug-ins
// read); the source writes it every update.
typedef int (*SpatializerDistanceAttenuationCallback)(AudioEffectInstanceState* state, float distance, float attenuation,
                                                      float* out);
struct SpatializerData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    SpatializerDistanceAttenuationCallback distanceAttenuationCallback;
    float minDistance;
    float maxDistance;
};
// Identity matrices, everything else zero.
void InitSpatializerData(SpatializerData& data);

// What an ambisonic decoder plug-in shares with the source playing an
// ambisonic clip: the spatializer record's first fields, then these.
struct AmbisonicDecoderData
{
    float listenerMatrix[16];
    float sourceMatrix[16];
    float spatialBlend;
    float reverbZoneMix;
    float spread;
    float stereoPan;
    SpatializerDistanceAttenuationCallback distanceAttenuationCallback;
    int32_t outputChannelCount;
    float volume;
    // One per decoder parameter; +infinity: read it from the decoder.
    dynamic_array<float> parameterValues;
};
// Identity matrices, volume 1, the rest zero and no values.
void InitAmbisonicDecoderData(AmbisonicDecoderData& data);

// One per unit. The first 80 bytes are what the effect sees.
struct AudioEffectInstanceState
{
    uint32_t structSize;
    uint32_t sampleRate;
    uint64_t currentDSPTick;
    uint64_t previousDSPTick;
    float* sideChainBuffer;
    void* effectData;
    uint32_t flags;  // shared with the main thread: touched through atomic_ref
    uint32_t padding;
    AudioEffectState* sharedState;
    void* spatializerData;
    uint32_t dspBufferLength;
    uint32_t hostAPIVersion;
    void* ambisonicData;
    // Host side.
    EffectDefinitionWrapper* wrapper;
    audiokit::DSP* dsp;
};
static_assert(offsetof(AudioEffectInstanceState, wrapper) == 80, "plug-in record layout");

class EffectDefinitionHolder
{
public:
    // Copies the definition (and its parameter definitions).
    explicit EffectDefinitionHolder(const AudioEffectDefinition& definition);
    // A holder of one of the kit's built-in units.
    explicit EffectDefinitionHolder(int dspType);
    ~EffectDefinitionHolder();
    EffectDefinitionHolder(const EffectDefinitionHolder&) = delete;
    EffectDefinitionHolder& operator=(const EffectDefinitionHolder&) = delete;

    // One unit of the effect (null on failure). Each unit keeps the
    // definition alive until it is released. A spatializer's unit makes its
    // own spatial data, given back through `spatialData`.
    audiokit::DSP* CreateDSP(audiokit::System* system, void* effectData, float* sideChainBuffer, void* ambisonicData,
                             SpatializerData** spatialData = nullptr);
    const AudioEffectDefinition* GetDefinition() const;

    bool failed = false;
    bool seen = false;
    int dspType = 0;  // 0: made through the wrapper

private:
    EffectDefinitionWrapper* m_Wrapper = nullptr;
};

// The instance state of a unit made through the adapter (null otherwise).
AudioEffectInstanceState* GetAudioEffectInstanceState(audiokit::DSP* dsp);
// The definition flags of the effect a state belongs to.
uint64_t GetAudioEffectDefinitionFlags(const AudioEffectInstanceState& state);

// The player's native effect libraries: each answers its definitions.
typedef int (*AudioPluginLibraryDefinitions)(AudioEffectDefinition*** definitions);
void RegisterAudioPluginLibrary(AudioPluginLibraryDefinitions library);
void UnregisterAudioPluginLibrary(AudioPluginLibraryDefinitions library);

// Refreshes the audio manager's list from the registered libraries (one
// holder per name; holders of built-in kit units stay) and returns it;
// null with count 0 when audio is off.
EffectDefinitionHolder** GetAudioPluginDefinitions(int* count);
// Appends the listed holders whose definition shares a bit with `flags`
// (2 spatializers, 4 ambisonic decoders).
void GetAudioPluginDefinitionsWithFlags(dynamic_array<EffectDefinitionHolder*>& list, uint64_t flags);
