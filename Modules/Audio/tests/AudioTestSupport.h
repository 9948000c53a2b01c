#pragma once
// A started audio manager on the manual null output, so every test mixes
// blocks on its own thread and renders compare exactly.
#include <gtest/gtest.h>

#include "Modules/Audio/Public/AudioManager.h"
#include "platform/audiokit/AudioKit.h"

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

    AudioManager* manager = nullptr;
};
