#include "Modules/Audio/Public/AudioModule.h"

#include "Modules/Audio/Public/AudioBindings.h"
#include "Modules/Audio/Public/AudioCustomFilter.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/GlobalCallbackLists.h"
#include "platform/audiokit/AudioKit.h"

namespace
{
class AudioModule : public IAudio
{
public:
    void SetPaused(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerIfExists())
            manager->SetApplicationPause(paused);
    }
    // No video textures are made yet.
    void StopVideoTextures() override {}

    AudioCustomFilter* CreateCustomFilter(MonoBehaviour& behaviour) override
    {
        return new AudioCustomFilter(behaviour);
    }
    void DestroyCustomFilter(AudioCustomFilter* filter) override { delete filter; }
    audiokit::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetOrCreateDSP() : nullptr;
    }
    audiokit::DSP* GetCustomFilterDSP(AudioCustomFilter* filter) override
    {
        return filter != nullptr ? filter->GetDSP() : nullptr;
    }
    int32_t SetDSPBypass(audiokit::DSP* dsp, bool bypass) override
    {
        return dsp != nullptr ? dsp->setBypass(bypass) : audiokit::kErrInvalidParam;
    }
};

AudioModule* g_Module = nullptr;

void StartModule(void*)
{
    RegisterAudioModule();
    RegisterAudioBindings();
}

void CleanupModule(void*)
{
    UnregisterAudioModule();
}

void ModuleHook(void*)
{
}

const char kModuleDescriptor[] = "Audio";

void RegisterModule(GlobalCallbackLists& lists)
{
    lists.moduleRecords.push_back(kModuleDescriptor);
    lists.moduleRegistered.Register(&ModuleHook);
    lists.moduleInitialize.Register(&StartModule);
    lists.moduleCleanup.Register(&CleanupModule);
}

ModuleRegistration s_ModuleRegistration(&RegisterModule);
} // namespace

void RegisterAudioModule()
{
    if (g_Module != nullptr)
        return;
    g_Module = new AudioModule();
    ModuleInterfaces::SetAudio(g_Module);
}

void UnregisterAudioModule()
{
    if (g_Module == nullptr)
        return;
    if (ModuleInterfaces::GetAudio() == g_Module)
        ModuleInterfaces::SetAudio(nullptr);
    delete g_Module;
    g_Module = nullptr;
}
