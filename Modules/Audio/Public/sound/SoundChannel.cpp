#include "Modules/Audio/Public/sound/SoundChannel.h"

#include <algorithm>
#include <cstring>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioEffectDefinition.h"
#include "Modules/Audio/Public/AudioKitCheck.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
const char kChannelUserDataString[] =
    "static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundChannelInstance]";

#define CHANNEL_CHECK(call) AUDIOKIT_CHECK(m_FMODChannel->call)
}

uint32_t SoundChannelInstance::GetUserDataTag()
{
    static const uint32_t tag = ComputeCRC32(kChannelUserDataString, sizeof kChannelUserDataString - 1);
    return tag;
}

SoundChannel SoundChannel::Create(const SoundHandle& handle, bool paused)
{
    SoundChannelInstance* instance = new SoundChannelInstance(handle, paused);
    return SoundChannel(instance->m_WeakData);
}

SoundChannelInstance* SoundChannel::Get() const
{
    AudioCheckMainThread("SoundChannelInstance *SoundChannel::operator->() const");
    return m_Ptr.Get();
}

SoundChannelInstance::SoundChannelInstance(const SoundHandle& handle, bool paused)
    : m_Handle(new SoundHandle(handle)), m_Paused(paused), m_WeakData(new WeakPtrSharedData<SoundChannelInstance>(this))
{
    m_UserData.tag = GetUserDataTag();
    m_UserData.object = this;
    m_UserData.type = kChannelUserDataString;
    if (SoundManager* manager = GetSoundManager())
        manager->GetChannelList().push_back(m_ManagerNode);
}

SoundChannelInstance::~SoundChannelInstance()
{
    ReleaseAmbisonicDecoder();
    m_InstanceNode.Unlink();
    m_PendingNode.Unlink();
    m_ManagerNode.Unlink();
    // A stream plays once per instance: the clip lets go of it with its last
    // channel, so the next play opens it anew.
    if (SoundHandle::Instance* instance = m_Handle->GetInstance())
    {
        SampleClip* clip = instance->GetClip();
        if ((instance->GetMode() & audiokit::kModeCreateStream) && instance->GetResource().m_Size != 0 && clip != nullptr)
            clip->ReleaseSoundHandle(*m_Handle);
    }
    m_WeakData->Clear();
    m_WeakData->Release();
    delete m_Handle;
}

const SoundHandle& SoundChannelInstance::GetSoundHandle() const
{
    return *m_Handle;
}

void SoundChannelInstance::SetFMODChannel(audiokit::Channel* channel)
{
    m_FMODChannel = channel;
    if (channel == nullptr)
        return;
    if (m_AmbisonicDecoderDSP)
        channel->addDSP(m_AmbisonicDecoderDSP, nullptr);
    CHANNEL_CHECK(setUserData(&m_UserData));
    CHANNEL_CHECK(setCallback(&SoundChannelInstance::FMODChannelCallback));
    CHANNEL_CHECK(getFrequency(&m_BaseFrequency));
    ApplyBufferedParameters();
}

void SoundChannelInstance::ApplyBufferedParameters()
{
    if (m_FMODChannel == nullptr)
        return;
    m_Buffer.Apply(m_FMODChannel);
    UpdateVolume();
    UpdatePitch();
    UpdatePauseState();
}

void SoundChannelInstance::ParameterBuffer::Apply(audiokit::Channel* channel)
{
    if (!(mask & kPending))
        return;
    mask &= ~kPending;
    auto due = [this](uint32_t bit, uint32_t clear) {
        if (!(mask & bit))
            return false;
        mask &= ~clear;
        return true;
    };
    if (due(kMute, kMute))
        AUDIOKIT_CHECK(channel->setMute(mute));
    if (due(kCallback, kCallback))
        AUDIOKIT_CHECK(channel->setCallback(callback));
    if (due(kLoop, kLoop))
        channel->setMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
    if (due(kPositionPCM, kPositionPCM))
        AUDIOKIT_CHECK(channel->setPosition(positionPCM, audiokit::kTimeUnitPcm));
    if (due(kChannelGroup, kChannelGroup))
        AUDIOKIT_CHECK(channel->setChannelGroup(group));
    if (due(kPriority, kPriority))
        AUDIOKIT_CHECK(channel->setPriority(priority));
    if (due(kReverb, kReverb))
        AUDIOKIT_CHECK(channel->setReverbProperties(&reverb));
    for (int type = 1; type <= 3; ++type)
        if (due(DelayHighBit(type), DelayHighBit(type) | DelayLowBit(type)))
            AUDIOKIT_CHECK(channel->setDelay(type, delayHigh[type], delayLow[type]));
    if (due(kPan, kPan))
        AUDIOKIT_CHECK(channel->setPan(pan));
    if (due(kPosition3D, kPosition3D | kVelocity3D))
        AUDIOKIT_CHECK(channel->set3DAttributes(&position, &velocity));
    if (due(kConeOrientation, kConeOrientation))
        AUDIOKIT_CHECK(channel->set3DConeOrientation(&coneOrientation));
    if (due(1u << 3, kConeSettings))
        AUDIOKIT_CHECK(channel->set3DConeSettings(coneInside, coneOutside, coneOutsideVolume));
    if (due(1u << 6, kMinMaxDistance))
        AUDIOKIT_CHECK(channel->set3DMinMaxDistance(minDistance, maxDistance));
    if (due(kPanLevel, kPanLevel))
        AUDIOKIT_CHECK(channel->set3DPanLevel(panLevel));
    if (due(kSpread, kSpread))
        AUDIOKIT_CHECK(channel->set3DSpread(spread));
}

bool SoundChannelInstance::Buffer(uint32_t bits)
{
    AudioCheckMainThread("SoundChannelInstance parameter setter");
    if (m_FMODChannel == nullptr)
    {
        m_Buffer.mask |= bits | kPending;
        return false;
    }
    m_Buffer.mask &= ~bits;
    return true;
}

audiokit::Result SoundChannelInstance::set3DAttributes(const audiokit::Vector3* position, const audiokit::Vector3* velocity)
{
    uint32_t bits = 0;
    if (position)
    {
        m_Buffer.position = *position;
        bits |= kPosition3D;
    }
    if (velocity)
    {
        m_Buffer.velocity = *velocity;
        bits |= kVelocity3D;
    }
    if (!Buffer(bits))
        return audiokit::kOK;
    return CHANNEL_CHECK(set3DAttributes(position, velocity));
}

audiokit::Result SoundChannelInstance::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    m_Buffer.minDistance = minDistance;
    m_Buffer.maxDistance = maxDistance;
    if (!Buffer(kMinMaxDistance))
        return audiokit::kOK;
    const float low = minDistance > 0 ? minDistance : 0.0f;
    const float high = low < maxDistance ? maxDistance : low;
    return CHANNEL_CHECK(set3DMinMaxDistance(low, high));
}

audiokit::Result SoundChannelInstance::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    m_Buffer.coneInside = insideAngle;
    m_Buffer.coneOutside = outsideAngle;
    m_Buffer.coneOutsideVolume = outsideVolume;
    if (!Buffer(kConeSettings))
        return audiokit::kOK;
    return CHANNEL_CHECK(set3DConeSettings(insideAngle, outsideAngle, outsideVolume));
}

audiokit::Result SoundChannelInstance::set3DConeOrientation(const audiokit::Vector3* orientation)
{
    m_Buffer.coneOrientation = *orientation;
    if (!Buffer(kConeOrientation))
        return audiokit::kOK;
    return CHANNEL_CHECK(set3DConeOrientation(orientation));
}

audiokit::Result SoundChannelInstance::set3DPanLevel(float level)
{
    m_Buffer.panLevel = level;
    if (!Buffer(kPanLevel))
        return audiokit::kOK;
    return CHANNEL_CHECK(set3DPanLevel(std::min(std::max(level, 0.0f), 1.0f)));
}

audiokit::Result SoundChannelInstance::set3DSpread(float angle)
{
    m_Buffer.spread = angle;
    if (!Buffer(kSpread))
        return audiokit::kOK;
    return CHANNEL_CHECK(set3DSpread(std::min(std::max(angle, 0.0f), 360.0f)));
}

audiokit::Result SoundChannelInstance::setCallback(audiokit::ChannelCallback callback)
{
    m_Buffer.callback = callback;
    if (!Buffer(kCallback))
        return audiokit::kOK;
    return CHANNEL_CHECK(setCallback(callback));
}

audiokit::Result SoundChannelInstance::setChannelGroup(audiokit::ChannelGroup* group)
{
    m_Buffer.group = group;
    if (!Buffer(kChannelGroup))
        return audiokit::kOK;
    return CHANNEL_CHECK(setChannelGroup(group));
}

audiokit::Result SoundChannelInstance::setDelay(int type, unsigned high, unsigned low)
{
    if (type < 1 || type > 3)
        return audiokit::kErrInvalidParam;
    m_Buffer.delayHigh[type] = high;
    m_Buffer.delayLow[type] = low;
    if (!Buffer(DelayHighBit(type) | DelayLowBit(type)))
        return audiokit::kOK;
    return CHANNEL_CHECK(setDelay(type, high, low));
}

audiokit::Result SoundChannelInstance::getDelay(int type, unsigned* high, unsigned* low) const
{
    AudioCheckMainThread("FMOD_RESULT SoundChannelInstance::getDelay(FMOD_DELAYTYPE, unsigned int *, unsigned int *)");
    if (type < 1 || type > 3)
        return audiokit::kErrInvalidParam;
    *high = m_Buffer.delayHigh[type];
    *low = m_Buffer.delayLow[type];
    return audiokit::kOK;
}

audiokit::Result SoundChannelInstance::setMute(bool mute)
{
    m_Buffer.mute = mute;
    if (!Buffer(kMute))
        return audiokit::kOK;
    return CHANNEL_CHECK(setMute(mute));
}

audiokit::Result SoundChannelInstance::setPan(float pan)
{
    m_Buffer.pan = pan;
    if (!Buffer(kPan))
        return audiokit::kOK;
    return CHANNEL_CHECK(setPan(pan));
}

audiokit::Result SoundChannelInstance::setPriority(int priority)
{
    m_Buffer.priority = priority;
    if (!Buffer(kPriority))
        return audiokit::kOK;
    return CHANNEL_CHECK(setPriority(priority));
}

audiokit::Result SoundChannelInstance::setReverbProperties(const audiokit::ReverbChannelProperties* properties)
{
    if (properties)
        m_Buffer.reverb = *properties;
    if (!Buffer(kReverb))
        return audiokit::kOK;
    return CHANNEL_CHECK(setReverbProperties(properties));
}

audiokit::Result SoundChannelInstance::getReverbProperties(audiokit::ReverbChannelProperties* properties) const
{
    *properties = m_Buffer.reverb;
    if (m_FMODChannel == nullptr)
        return audiokit::kOK;
    return CHANNEL_CHECK(getReverbProperties(properties));
}

audiokit::Result SoundChannelInstance::SetPositionPCM(unsigned frame)
{
    m_Buffer.positionPCM = frame;
    if (!Buffer(kPositionPCM))
        return audiokit::kOK;
    const audiokit::Result result = m_FMODChannel->setPosition(frame, audiokit::kTimeUnitPcm);
    if (result == audiokit::kErrNotReady)
        m_Buffer.mask |= kPositionPCM | kPending;
    else if (result != audiokit::kOK)
        AudioKitCheckFailed(result, __FILE__, __LINE__, "result");
    return audiokit::kOK;
}

audiokit::Result SoundChannelInstance::SetLoop(bool loop)
{
    m_Buffer.loop = loop;
    if (!Buffer(kLoop))
        return audiokit::kOK;
    return m_FMODChannel->setMode(loop ? audiokit::kModeLoopNormal : audiokit::kModeLoopOff);
}

bool SoundChannelInstance::isPlaying() const
{
    bool playing = false;
    return m_FMODChannel != nullptr && m_FMODChannel->isPlaying(&playing) == audiokit::kOK && playing;
}

bool SoundChannelInstance::isVirtual() const
{
    bool isVirtual = true;
    if (m_FMODChannel != nullptr)
        m_FMODChannel->isVirtual(&isVirtual);
    return isVirtual;
}

void SoundChannelInstance::UpdateVolume()
{
    if (m_FMODChannel)
        CHANNEL_CHECK(setVolume(m_DistanceAttenuation * m_SourceVolume));
}

void SoundChannelInstance::UpdatePitch()
{
    if (m_FMODChannel)
        CHANNEL_CHECK(setFrequency(m_Pitch * m_DopplerPitch * m_BaseFrequency));
}

void SoundChannelInstance::UpdatePauseState()
{
    if (m_FMODChannel)
        CHANNEL_CHECK(setPaused(m_Paused));
}

void SoundChannelInstance::Stop()
{
    AudioCheckMainThread("void SoundChannelInstance::Stop()");
    ReleaseAmbisonicDecoder();
    if (m_FMODChannel == nullptr)
    {
        delete this;
        return;
    }
    // The kit reports the end through the callback, which deletes us.
    CHANNEL_CHECK(stop());
}

void SoundChannelInstance::ReleaseAmbisonicDecoder()
{
    if (m_AmbisonicDecoderDSP)
        m_AmbisonicDecoderDSP->release();
    m_AmbisonicDecoderDSP = nullptr;
}

audiokit::DSP* SoundChannelInstance::AttachAmbisonicDecoder(uint64_t kind, void* data)
{
    AudioManager* manager = GetAudioManagerIfExists();
    EffectDefinitionHolder* definition = manager ? manager->FindAmbisonicDecoderDefinition(kind) : nullptr;
    if (definition != nullptr && m_AmbisonicDecoderDSP == nullptr)
    {
        m_AmbisonicDecoderDSP = definition->CreateDSP(manager->GetFMODSystem(), nullptr, nullptr, data);
        if (m_AmbisonicDecoderDSP && m_FMODChannel)
            m_FMODChannel->addDSP(m_AmbisonicDecoderDSP, nullptr);
    }
    return m_AmbisonicDecoderDSP;
}

void SoundChannelInstance::Update()
{
    if (m_FMODChannel == nullptr || !(m_Buffer.mask & kPositionPCM))
        return;
    if (m_FMODChannel->setPosition(m_Buffer.positionPCM, audiokit::kTimeUnitPcm) == audiokit::kOK)
        m_Buffer.mask &= ~kPositionPCM;
}

audiokit::Result SoundChannelInstance::FMODChannelCallback(audiokit::Channel* channel, int type, void*, void*)
{
    void* data = nullptr;
    AUDIOKIT_CHECK(channel->getUserData(&data));
    SoundUserData* record = static_cast<SoundUserData*>(data);
    if (record == nullptr || record->tag != GetUserDataTag() || type != audiokit::kChannelCallbackEnd || record->object == nullptr)
        return audiokit::kOK;
    AUDIOKIT_CHECK(channel->setUserData(nullptr));
    SoundChannelInstance* instance = static_cast<SoundChannelInstance*>(record->object);
    instance->m_FMODChannel = nullptr;
    delete instance;
    return audiokit::kOK;
}
