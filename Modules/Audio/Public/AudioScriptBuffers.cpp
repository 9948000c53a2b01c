#include "Modules/Audio/Public/AudioScriptBuffers.h"

#include <algorithm>

#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingClassLookup.h"
#include "platform/audiokit/AudioKit.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

AudioScriptBuffers::AudioScriptBuffers()
{
    Rebuild();
}

AudioScriptBuffers::~AudioScriptBuffers()
{
    Replace(m_PCMArray, m_PCMLength, 0);
    Replace(m_FilterArray, m_FilterLength, 0);
}

void AudioScriptBuffers::Replace(ScriptingGCHandle& handle, uint32_t& length, uint32_t newLength)
{
    if (sys::Array* old = static_cast<sys::Array*>(handle.Resolve()))
        old->SetLength(length);
    handle.Release();
    length = 0;
    ScriptingClassPtr element = GetCommonScriptingClasses().floatSingle;
    if (newLength == 0 || element == nullptr)
        return;
    if (ScriptingArrayPtr array = ScriptingNewArray(element, sizeof(float), newLength))
    {
        handle.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(array));
        length = newLength;
    }
}

void AudioScriptBuffers::Rebuild()
{
    AudioManager* manager = GetAudioManagerIfExists();
    if (manager == nullptr || manager->GetDisableAudio())
        return;
    Mutex::AutoLock filterLock(m_FilterMutex);
    Mutex::AutoLock pcmLock(m_PCMMutex);
    unsigned bufferLength = 0;
    int outputChannels = 0;
    if (audiokit::System* system = manager->GetFMODSystem())
    {
        system->getDSPBufferSize(&bufferLength, nullptr);
        system->getSoftwareFormat(nullptr, &outputChannels);
    }
    Replace(m_PCMArray, m_PCMLength, kPCMArrayLength);
    const uint32_t channels = uint32_t(std::max(outputChannels, kMaxInputChannels));
    Replace(m_FilterArray, m_FilterLength, bufferLength * channels);
}

ScriptingArrayPtr AudioScriptBuffers::Resize(ScriptingGCHandle& handle, uint32_t allocated, uint32_t count)
{
    sys::Array* array = static_cast<sys::Array*>(handle.Resolve());
    if (array == nullptr)
        return nullptr;
    // Never more than was allocated: the script would index past the storage.
    const uintptr_t visible = std::min(count, allocated);
    if (array->Length() != visible)
        array->SetLength(visible);
    return array;
}

ScriptingArrayPtr AudioScriptBuffers::GetPCMReadArray(uint32_t count)
{
    return Resize(m_PCMArray, m_PCMLength, count);
}

ScriptingArrayPtr AudioScriptBuffers::GetFilterArray(uint32_t count)
{
    return Resize(m_FilterArray, m_FilterLength, count);
}
