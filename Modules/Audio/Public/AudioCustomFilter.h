#pragma once
// The DSP of a script component with OnAudioFilterRead: its read callback
// hands each block to the script as a float array and, when the script
// returns without an exception, plays what the script left in the array.
// Owned by the script component (made and freed through IAudio); an audio
// source or listener on the same game object chains the DSP.
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

class AudioListener;
class AudioSource;
class MonoBehaviour;
namespace audiokit
{
class DSP;
}

class AudioCustomFilter
{
public:
    explicit AudioCustomFilter(MonoBehaviour& behaviour);
    ~AudioCustomFilter();
    AudioCustomFilter(const AudioCustomFilter&) = delete;
    AudioCustomFilter& operator=(const AudioCustomFilter&) = delete;

    // Null while audio is disabled. Either call captures the scripting
    // domain the kit thread attaches to.
    audiokit::DSP* GetOrCreateDSP();
    audiokit::DSP* GetDSP() const { return m_DSP; }
    // Stops a source that plays the DSP as its sound, then releases it.
    void Cleanup();

    MonoBehaviour& GetOwner() const { return m_Owner; }
    AudioSource* GetPlayingSource() const { return m_PlayingSource; }
    void SetPlayingSource(AudioSource* source) { m_PlayingSource = source; }
    AudioListener* GetListener() const { return m_Listener; }
    void SetListener(AudioListener* listener) { m_Listener = listener; }
    bool GetSavedBypassState() const { return m_SavedBypassState; }
    void SetSavedBypassState(bool bypass) { m_SavedBypassState = bypass; }

    // The DSP's user data, shared with the mixer: the filter is cleared
    // under the mutex before the DSP goes, so a running read finishes first.
    struct CallbackRecord
    {
        Mutex mutex;
        AudioCustomFilter* filter = nullptr;
    };

private:
    void Process(const float* in, float* out, unsigned frames, int channels);
    friend struct AudioCustomFilterAccess;

    audiokit::DSP* m_DSP = nullptr;
    CallbackRecord* m_Record = nullptr;
    ScriptingDomainPtr m_Domain = nullptr;
    MonoBehaviour& m_Owner;
    bool m_SavedBypassState = false;
    AudioSource* m_PlayingSource = nullptr;
    AudioListener* m_Listener = nullptr;
};
