#pragma once
// The scripting side of the audio module as far as the game plays sounds:
// a clip's unload, and a source's clip, flags, volume and playback. The
// calls are the module's internal calls, bound by name and registered when
// the audio module initialises.
#include <cstdint>

#include "platform/scripting-runtime/ScriptCorlib.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Object.h"

namespace BrumeEngine
{
class AudioClip : public Object
{
    BRUME_SCRIPT_CLASS(AudioClip, Object)
public:
    // Always true.
    bool UnloadAudioData();
};

class AudioBehaviour : public Behaviour
{
    BRUME_SCRIPT_CLASS(AudioBehaviour, Behaviour)
};

// Every call raises NullReferenceException on a destroyed source.
class AudioSource : public AudioBehaviour
{
    BRUME_SCRIPT_CLASS(AudioSource, AudioBehaviour)
public:
    // Stored clamped to [0, 1].
    float get_volume();
    void set_volume(float value);
    float get_pitch();
    // Infinite and NaN values are ignored with a warning.
    void set_pitch(float value);
    AudioClip* get_clip();
    // A destroyed clip clears the source's clip.
    void set_clip(AudioClip* value);
    // Delay in samples at 44.1 kHz (deprecated: PlayDelayed).
    void Play(uint64_t delay = 0);
    // A negative delay plays at once.
    void PlayDelayed(float seconds);
    void Stop();
    void Pause();
    void UnPause();
    bool get_isPlaying();
    void set_loop(bool value);
    void set_playOnAwake(bool value);
};
} // namespace BrumeEngine
