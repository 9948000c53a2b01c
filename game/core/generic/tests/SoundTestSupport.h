#pragma once
// Game sound tests over a started audio manager on the manual null output,
// with the scripting audio calls registered and a long clip to play.
#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/Audio/tests/AudioTestSupport.h"
#include "scripting-api/Audio/AudioSource.h"
#include "scripting-api/Core/tests/ScriptingApiTestFixture.h"

class GameSoundFixture : public AudioManagerFixture
{
protected:
    void SetUp() override
    {
        scriptapitests::StartScriptingApi();
        RegisterAudioBindings();
        AudioManagerFixture::SetUp();
        manager->SetDSPBufferSizeSetting(1000);
        Start();
        ASSERT_NE(nullptr, manager->GetFMODSystem());
    }
    // A four-second clip, as the scripting side sees it.
    BrumeEngine::AudioClip* MakeClip()
    {
        AudioClip* clip = NewClip(file.Add(RampWav(4 * 8000, 8000)), 8000, 4.0f);
        return scriptapitests::Wrap<BrumeEngine::AudioClip>(clip);
    }

    TestResourceFile file{"game-sound-tests.resource"};
};
