#pragma once
// The two float arrays handed to scripts from the kit's callbacks (the PCM
// reader of script-fed clips and OnAudioFilterRead), made once so that no
// scripting array is allocated while the kit mixes. Each is used under its
// own mutex; a rebuild takes both (filter first, then PCM).
#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Threads/Mutex.h"

class AudioScriptBuffers
{
public:
    static constexpr uint32_t kPCMArrayLength = 4096;
    // The manager asks the kit for at most this many input channels.
    static constexpr int kMaxInputChannels = 8;

    AudioScriptBuffers();
    ~AudioScriptBuffers();
    AudioScriptBuffers(const AudioScriptBuffers&) = delete;
    AudioScriptBuffers& operator=(const AudioScriptBuffers&) = delete;

    // New arrays sized from the kit's current format (nothing while audio is
    // disabled or the scripting runtime has no float class).
    void Rebuild();
    void Refresh() { Rebuild(); }

    // The array with its visible length set to `count`, which is cut to the
    // length the array was made with: callers serve larger requests in
    // pieces. Null when there is no array. The caller holds the matching
    // mutex while it uses the array.
    ScriptingArrayPtr GetPCMReadArray(uint32_t count);
    ScriptingArrayPtr GetFilterArray(uint32_t count);

    uint32_t GetPCMArrayLength() const { return m_PCMLength; }
    uint32_t GetFilterArrayLength() const { return m_FilterLength; }
    Mutex& GetFilterMutex() { return m_FilterMutex; }
    Mutex& GetPCMMutex() { return m_PCMMutex; }

private:
    static ScriptingArrayPtr Resize(ScriptingGCHandle& handle, uint32_t allocated, uint32_t count);
    static void Replace(ScriptingGCHandle& handle, uint32_t& length, uint32_t newLength);

    ScriptingGCHandle m_PCMArray;
    uint32_t m_PCMLength = 0;
    ScriptingGCHandle m_FilterArray;
    uint32_t m_FilterLength = 0;
    Mutex m_FilterMutex;
    Mutex m_PCMMutex;
};
