#pragma once
// A started audio manager on the manual null output, so every test mixes
// blocks on its own thread and renders compare exactly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "platform/audiokit/AudioKit.h"
#include "platform/audiokit/tests/WavBytes.h"

// Sample i of the ramp fixtures, as the kit decodes it.
inline float RampSample(int i)
{
    return float(100 * (i % 300 + 1)) / 32768.0f;
}

// The left channel of `frames` stereo frames mixed by the kit.
inline std::vector<float> RenderLeftChannel(audiokit::System& system, unsigned frames)
{
    std::vector<float> both(size_t(frames) * 2), left;
    system.mix(both.data(), frames);
    for (unsigned i = 0; i < frames; ++i)
        left.push_back(both[size_t(i) * 2]);
    return left;
}

// A mono 16-bit ramp.
inline std::vector<uint8_t> RampWav(int frames, int rate)
{
    std::vector<int16_t> pcm;
    for (int i = 0; i < frames; ++i)
        pcm.push_back(int16_t(100 * (i % 300 + 1)));
    return MakeWav(1, 1, rate, 16, Pcm16(pcm));
}

// A resource file holding several encoded sounds behind a header, as a
// build's resource files do.
class TestResourceFile
{
public:
    // Tests run in parallel processes: each writes its own file.
    explicit TestResourceFile(const char* name)
        : m_Path(std::string(testing::TempDir()) + std::to_string(getpid()) + "-" + name)
    {
        m_Bytes.assign(13, 0xAB);
    }
    ~TestResourceFile() { std::remove(m_Path.c_str()); }
    StreamedResource Add(const std::vector<uint8_t>& data)
    {
        StreamedResource resource;
        resource.m_Source = m_Path.c_str();
        resource.m_Offset = m_Bytes.size();
        resource.m_Size = data.size();
        m_Bytes.insert(m_Bytes.end(), data.begin(), data.end());
        m_Bytes.push_back(0xCD);
        FILE* file = std::fopen(m_Path.c_str(), "wb");
        std::fwrite(m_Bytes.data(), 1, m_Bytes.size(), file);
        std::fclose(file);
        return resource;
    }

private:
    std::string m_Path;
    std::vector<uint8_t> m_Bytes;
};

class AudioManagerFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        audiokit::SetAutodetectOutput(audiokit::kOutputNoSoundManual);
        audiokit::SetSoftwareDriver(audiokit::SoftwareDriver());
        manager = static_cast<AudioManager*>(Object::Produce(&AudioManager::s_TypeRecord, &AudioManager::s_TypeRecord, 0,
                                                             kMemBaseObject, kCreateObjectDefault));
        manager->ResetToDefaults();
        GameManagerTable::Set(kAudioManagerSlot, manager);
    }
    void TearDown() override
    {
        DestroyClips();
        if (manager)
            Object::DestroyAndFree(manager);
        GameManagerTable::Set(kAudioManagerSlot, nullptr);
        audiokit::SetAutodetectOutput(audiokit::kOutputNoSound);
        audiokit::SetSoftwareDriver(audiokit::SoftwareDriver());
    }
    void Start() { manager->AfterLoad(kAfterLoadDefault); }
    // Mixes `blocks` DSP blocks.
    void Mix(int blocks)
    {
        for (int i = 0; i < blocks; ++i)
            manager->GetFMODSystem()->update();
    }

    AudioClip* NewClip(const StreamedResource& resource, int frequency, float length, int loadType = kDecompressOnLoad)
    {
        AudioClip* clip = static_cast<AudioClip*>(
            Object::Produce(&AudioClip::s_TypeRecord, &AudioClip::s_TypeRecord, 0, kMemBaseObject, kCreateObjectDefault));
        clip->SetResource(resource);
        clip->SetFormat(frequency, 1, 16, length);
        clip->SetLoadType(loadType);
        m_Clips.push_back(clip);
        return clip;
    }
    void DestroyClips()
    {
        for (AudioClip* clip : m_Clips)
            Object::DestroyAndFree(clip);
        m_Clips.clear();
    }
    std::vector<float> Render(unsigned frames)
    {
        const int channels = manager->GetSpeakerModeChannelCount();
        std::vector<float> out(size_t(frames) * size_t(channels));
        manager->GetFMODSystem()->mix(out.data(), frames);
        return out;
    }

    AudioManager* manager = nullptr;
    std::vector<AudioClip*> m_Clips;
};
