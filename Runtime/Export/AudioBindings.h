#pragma once
// Internal calls of the audio module's classes that the game uses: the
// source's playback, volume, clip and flags, and the clip's unload. The
// module registers these when it initialises (Modules/Audio).
#include "Runtime/Export/BindingTypes.h"

#define BRUME_AUDIO_SOURCE_BINDINGS(X)                                                                                 \
    X("BrumeEngine", AudioSource, get_volume, "()", float(ScriptingObjectPtr))                                         \
    X("BrumeEngine", AudioSource, set_volume, "(System.Single)", void(ScriptingObjectPtr, float))                      \
    X("BrumeEngine", AudioSource, get_pitch, "()", float(ScriptingObjectPtr))                                          \
    X("BrumeEngine", AudioSource, set_pitch, "(System.Single)", void(ScriptingObjectPtr, float))                       \
    X("BrumeEngine", AudioSource, get_clip, "()", ScriptingObjectPtr(ScriptingObjectPtr))                              \
    X("BrumeEngine", AudioSource, set_clip, "(BrumeEngine.AudioClip)", void(ScriptingObjectPtr, ScriptingObjectPtr))   \
    X("BrumeEngine", AudioSource, Play, "(System.UInt64)", void(ScriptingObjectPtr, uint64_t))                         \
    X("BrumeEngine", AudioSource, PlayDelayed, "(System.Single)", void(ScriptingObjectPtr, float))                     \
    X("BrumeEngine", AudioSource, Stop, "()", void(ScriptingObjectPtr))                                                \
    X("BrumeEngine", AudioSource, INTERNAL_CALL_Pause, "(BrumeEngine.AudioSource)", void(ScriptingObjectPtr))          \
    X("BrumeEngine", AudioSource, INTERNAL_CALL_UnPause, "(BrumeEngine.AudioSource)", void(ScriptingObjectPtr))        \
    X("BrumeEngine", AudioSource, get_isPlaying, "()", bool(ScriptingObjectPtr))                                       \
    X("BrumeEngine", AudioSource, set_loop, "(System.Boolean)", void(ScriptingObjectPtr, bool))                        \
    X("BrumeEngine", AudioSource, set_playOnAwake, "(System.Boolean)", void(ScriptingObjectPtr, bool))

#define BRUME_AUDIO_CLIP_BINDINGS(X)                                                                                   \
    X("BrumeEngine", AudioClip, UnloadAudioData, "()", bool(ScriptingObjectPtr))

#define BRUME_ALL_AUDIO_BINDINGS(X)                                                                                    \
    BRUME_AUDIO_CLIP_BINDINGS(X)                                                                                       \
    BRUME_AUDIO_SOURCE_BINDINGS(X)
