#include "Modules/Audio/Public/AudioCustomFilter.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "platform/audiokit/AudioKit.h"

namespace
{
audiokit::System* KitSystemIfEnabled()
{
    AudioManager* manager = GetAudioManagerIfExists();
    return manager != nullptr && !manager->GetDisableAudio() ? manager->GetFMODSystem() : nullptr;
}
} // namespace

struct AudioCustomFilterAccess
{
    static audiokit::Result Read(audiokit::DSPState* state, float* in, float* out, unsigned length, int inChannels,
                                 int outChannels)
    {
        void* data = nullptr;
        if (const audiokit::Result result = state->instance->getUserData(&data); result != audiokit::kOK)
            return result;
        AudioCustomFilter::CallbackRecord* record = static_cast<AudioCustomFilter::CallbackRecord*>(data);
        if (record == nullptr)
            return audiokit::kOK;
        Mutex::AutoLock lock(record->mutex);
        AudioCustomFilter* filter = record->filter;
        if (filter != nullptr && filter->m_Owner.GetEnabled() && inChannels == outChannels)
            filter->Process(in, out, length, inChannels);
        return audiokit::kOK;
    }
};

AudioCustomFilter::AudioCustomFilter(MonoBehaviour& behaviour) : m_Owner(behaviour)
{
    GetOrCreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

audiokit::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    audiokit::System* system = KitSystemIfEnabled();
    if (system == nullptr)
        return nullptr;
    if (m_DSP == nullptr)
    {
        CallbackRecord* record = new CallbackRecord();
        record->filter = this;
        audiokit::DSPDescription description;
        description.channels = 0;
        description.read = &AudioCustomFilterAccess::Read;
        description.userData = record;
        if (AUDIOKIT_CHECK(system->createDSP(&description, &m_DSP)) != audiokit::kOK || m_DSP == nullptr)
        {
            m_DSP = nullptr;
            delete record;
            return nullptr;
        }
        m_Record = record;
        AUDIOKIT_CHECK(m_DSP->setUserData(record));
        m_DSP->setBypass(true);
    }
    m_Domain = ScriptingGetRootDomain();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (m_PlayingSource != nullptr)
        m_PlayingSource->StopPlayback();
    m_PlayingSource = nullptr;
    {
        Mutex::AutoLock lock(m_Record->mutex);
        m_Record->filter = nullptr;
    }
    AUDIOKIT_CHECK(m_DSP->release());
    // The kit mixes on the threads that call update or mix, never during
    // the release, so no read can still hold the record.
    delete m_Record;
    m_Record = nullptr;
    m_DSP = nullptr;
    m_Domain = nullptr;
}

void AudioCustomFilter::Process(const float* in, float* out, unsigned frames, int channels)
{
    ScriptingMethodPtr method = m_Owner.GetMethod(kSlotOnAudioFilterRead);
    ScriptingObjectPtr instance = m_Owner.GetInstance();
    AudioManager* manager = GetAudioManagerIfExists();
    if (method == nullptr || instance == nullptr || manager == nullptr || channels <= 0)
        return;
    ScriptingAttachCurrentThreadIfNeeded(m_Domain);
    AudioScriptBuffers& buffers = manager->GetScriptBuffers();
    Mutex::AutoLock lock(buffers.GetFilterMutex());
    // A block larger than the array (more channels than the rebuild saw)
    // goes to the script in pieces of whole frames.
    const uint32_t piece = buffers.GetFilterArrayLength() / uint32_t(channels);
    if (piece == 0)
        return;
    for (unsigned done = 0; done < frames;)
    {
        const unsigned count = std::min<unsigned>(piece, frames - done);
        const uint32_t samples = count * uint32_t(channels);
        ScriptingArrayPtr array = buffers.GetFilterArray(samples);
        if (array == nullptr)
            return;
        float* data = static_cast<float*>(ScriptingArrayElementAddress(array, 0, sizeof(float)));
        std::memcpy(data, in + size_t(done) * size_t(channels), samples * sizeof(float));
        ScriptingInvocation invocation;
        invocation.InitWithObjectAndMethod(instance, method);
        invocation.AddArray(array);
        invocation.AddInt(channels);
        invocation.objectInstanceID = m_Owner.GetInstanceID();
        invocation.logException = true;
        ScriptingExceptionPtr exception = nullptr;
        invocation.Invoke(&exception);
        if (exception == nullptr)
            std::memcpy(out + size_t(done) * size_t(channels), data, samples * sizeof(float));
        done += count;
    }
}
