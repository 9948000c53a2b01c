#pragma once
// A mixer's kit graph built from its constant, and the per-update state
// that moves it: snapshot transitions, exposed overrides, the values
// pushed into the kit when they change, mute and suspension.
#include <cstdint>

#include "Modules/Audio/Public/mixer/AudioMixerUnits.h"

struct AudioMixerConstant;
struct GUID;
class RuntimeBaseAllocator;
namespace audiokit
{
class System;
class ChannelGroup;
}

struct AudioMixerMemory
{
    audiokit::ChannelGroup** groupChannelGroups = nullptr;
    audiokit::DSP** meterUnits = nullptr;
    FaderState* faderStates = nullptr;
    FaderState* meterStates = nullptr;  // entry 0 also detects silence
    EffectMemory* effects = nullptr;
    uint32_t parameterCount = 0;
    float* startValues = nullptr;
    float* currentValues = nullptr;
    float* appliedValues = nullptr;
    uint8_t* changed = nullptr;
    float* exposedOverrides = nullptr;  // -inf: not set
    float transitionProgress = 1.0f;
    float transitionDuration = 0.0f;
    int32_t currentSnapshot = 0;
    uint8_t* groupMuted = nullptr;
    audiokit::ChannelGroup* muteGroup = nullptr;
    float* sideChainStorage = nullptr;
    const AudioMixerConstant* constant = nullptr;
};

// Null for a constant without groups or snapshots. Runs one update before
// returning (every value is pushed once).
AudioMixerMemory* CreateAudioMixerMemory(const AudioMixerConstant& constant, audiokit::System* system,
                                         RuntimeBaseAllocator& allocator, int startSnapshot, bool enableSuspend);
void UpdateAudioMixerMemory(const AudioMixerConstant& constant, AudioMixerMemory& memory, audiokit::System* system,
                            float deltaTime, float suspendThreshold);
void DestroyAudioMixerMemory(AudioMixerMemory* memory, const AudioMixerConstant& constant, audiokit::System* system,
                             RuntimeBaseAllocator& allocator);

void TransitionToSnapshot(AudioMixerMemory& memory, int snapshot, float duration);
void SetExposedParameter(AudioMixerMemory& memory, uint32_t position, float value);
void ClearExposedParameter(AudioMixerMemory& memory, uint32_t position);
void ClearAllExposedParameters(const AudioMixerConstant& constant, AudioMixerMemory& memory);

// The channel group sources and mixers play into (the mute group for a
// muted group), null for a GUID the constant does not hold.
audiokit::ChannelGroup* LookupGroupChannelGroup(const AudioMixerConstant& constant, const AudioMixerMemory& memory,
                                                const GUID& guid);
void SetGroupMuted(const AudioMixerConstant& constant, AudioMixerMemory& memory, uint32_t group, bool muted);
void ApplyEffectBypass(const AudioMixerConstant& constant, AudioMixerMemory& memory);
void AttachMasterToChannelGroup(AudioMixerMemory& memory, audiokit::ChannelGroup* target);
void SetMixerSuspended(AudioMixerMemory& memory, bool suspend);
bool IsChannelGroupPlaying(audiokit::ChannelGroup* group);
bool IsMixerSuspended(const AudioMixerMemory& memory);

// The value of a transition curve at progress p from s to t.
float EvaluateTransitionCurve(uint32_t curve, float p, float s, float t);

// A plug-in effect of the audio manager's list by exact name (first hit).
EffectDefinitionHolder* FindMixerPluginDefinition(const char* name);
