// Native wrappers of BrumeEngine.AudioSource and BrumeEngine.AudioClip: the
// receiver check and argument conversions; the source and clip do the work.
#include "Modules/Audio/Public/AudioBindings.h"

#include <cmath>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Export/AudioBindings.h"
#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

using bindings::Require;

namespace
{
AudioSource& Source(ScriptingObjectPtr self)
{
    return *Require<AudioSource>(self);
}

// A delay in samples counts at a fixed 44.1 kHz; the source reads negative
// times as "after that many seconds".
constexpr double kDelaySampleRate = 44100.0;
} // namespace

// --- BrumeEngine.AudioSource ---------------------------------------------------------------------

float AudioSource_get_volume(ScriptingObjectPtr self)
{
    return Source(self).GetVolume();
}
void AudioSource_set_volume(ScriptingObjectPtr self, float value)
{
    Source(self).SetVolume(value);
}
float AudioSource_get_pitch(ScriptingObjectPtr self)
{
    return Source(self).GetPitch();
}
void AudioSource_set_pitch(ScriptingObjectPtr self, float value)
{
    // Refused before the receiver is resolved: a bad value from a script never
    // reaches the channel.
    if (std::isinf(value))
    {
        LOG_WARNING_OBJ(bindings::ObjectId(self), "Attempt to set pitch to infinite value from script ignored!");
        return;
    }
    if (std::isnan(value))
    {
        LOG_WARNING_OBJ(bindings::ObjectId(self), "Attempt to set pitch to NaN value from script ignored!");
        return;
    }
    Source(self).SetPitch(value);
}
ScriptingObjectPtr AudioSource_get_clip(ScriptingObjectPtr self)
{
    return bindings::WrapperResult(Source(self).GetAudioClip());
}
void AudioSource_set_clip(ScriptingObjectPtr self, ScriptingObjectPtr clip)
{
    AudioSource& source = Source(self);
    source.SetAudioClip(bindings::Optional<AudioClip>(clip));
}
void AudioSource_Play(ScriptingObjectPtr self, uint64_t delay)
{
    if (delay != 0)
        LOG_WARNING_OBJ(bindings::ObjectId(self),
                        "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!");
    AudioSource& source = Source(self);
    source.PlayWithTime(double(delay) * (-1.0 / kDelaySampleRate));
}
void AudioSource_PlayDelayed(ScriptingObjectPtr self, float seconds)
{
    AudioSource& source = Source(self);
    source.PlayWithTime(seconds < 0.0f ? 0.0 : -double(seconds));
}
void AudioSource_Stop(ScriptingObjectPtr self)
{
    Source(self).StopPlayback();
}
void AudioSource_INTERNAL_CALL_Pause(ScriptingObjectPtr self)
{
    Source(self).Pause();
}
void AudioSource_INTERNAL_CALL_UnPause(ScriptingObjectPtr self)
{
    Source(self).UnPause();
}
bool AudioSource_get_isPlaying(ScriptingObjectPtr self)
{
    return Source(self).IsPlaying();
}
void AudioSource_set_loop(ScriptingObjectPtr self, bool value)
{
    Source(self).SetLoop(value);
}
void AudioSource_set_playOnAwake(ScriptingObjectPtr self, bool value)
{
    Source(self).SetPlayOnAwake(value);
}

// --- BrumeEngine.AudioClip ------------------------------------------------------------------------

bool AudioClip_UnloadAudioData(ScriptingObjectPtr self)
{
    Require<AudioClip>(self)->UnloadAudioData();
    return true;
}

void RegisterAudioBindings()
{
    static const InternalCallEntry kCalls[] = {BRUME_ALL_AUDIO_BINDINGS(BRUME_BINDING_ENTRY)};
    for (const InternalCallEntry& entry : kCalls)
        ScriptingRegisterInternalCall(entry.name, entry.function);
}
