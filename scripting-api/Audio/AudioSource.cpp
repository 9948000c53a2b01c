#include "scripting-api/Audio/AudioSource.h"

#include "Runtime/Export/AudioBindings.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace AudioSourceCalls
{
BRUME_AUDIO_SOURCE_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace AudioClipCalls
{
BRUME_AUDIO_CLIP_BINDINGS(BRUME_SCRIPT_SLOT)
}

bool AudioClip::UnloadAudioData()
{
    return AudioClipCalls::UnloadAudioData(this);
}

float AudioSource::get_volume()
{
    return AudioSourceCalls::get_volume(this);
}
void AudioSource::set_volume(float value)
{
    AudioSourceCalls::set_volume(this, value);
}
float AudioSource::get_pitch()
{
    return AudioSourceCalls::get_pitch(this);
}
void AudioSource::set_pitch(float value)
{
    AudioSourceCalls::set_pitch(this, value);
}
AudioClip* AudioSource::get_clip()
{
    return sys::Cast<AudioClip>(AudioSourceCalls::get_clip(this));
}
void AudioSource::set_clip(AudioClip* value)
{
    AudioSourceCalls::set_clip(this, value);
}
void AudioSource::Play(uint64_t delay)
{
    AudioSourceCalls::Play(this, delay);
}
void AudioSource::PlayDelayed(float seconds)
{
    AudioSourceCalls::PlayDelayed(this, seconds);
}
void AudioSource::Stop()
{
    AudioSourceCalls::Stop(this);
}
void AudioSource::Pause()
{
    AudioSourceCalls::INTERNAL_CALL_Pause(this);
}
void AudioSource::UnPause()
{
    AudioSourceCalls::INTERNAL_CALL_UnPause(this);
}
bool AudioSource::get_isPlaying()
{
    return AudioSourceCalls::get_isPlaying(this);
}
void AudioSource::set_loop(bool value)
{
    AudioSourceCalls::set_loop(this, value);
}
void AudioSource::set_playOnAwake(bool value)
{
    AudioSourceCalls::set_playOnAwake(this, value);
}
} // namespace BrumeEngine

BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::AudioClip, "BrumeEngine.AudioModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::AudioClip>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::AudioBehaviour, "BrumeEngine.AudioModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::AudioBehaviour>&) {})
BRUME_SCRIPT_CLASS_IMPL(BrumeEngine::AudioSource, "BrumeEngine.AudioModule.dll", "BrumeEngine",
                        [](sys::ClassBuilder<BrumeEngine::AudioSource>&) {})
