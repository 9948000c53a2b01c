// The player's entry points driven in the shell's order on the generated
// sample bundle, from the runtime start to a clean shutdown. Each case runs in
// a child process: the runtime start and clean-up exist once per process.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CommandLine.h"
#include "serialize/PersistentManager.h"
#include "tools/SampleData/SampleDataWriter.h"

namespace
{
const char kGeneratedFiles[][32] = {"globalgamemanagers", "globalgamemanagers.assets", "level0",
                                    "sharedassets0.assets"};

std::string& Console()
{
    static std::string text;
    return text;
}

bool RecordConsole(LogType, const char* format, va_list arguments)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    Console() += buffer;
    return false;
}

int g_Failures = 0;
void Check(bool condition, const std::string& what)
{
    if (!condition)
    {
        ++g_Failures;
        fprintf(stderr, "FAILED: %s\n", what.c_str());
    }
}

int ThreadCount()
{
    int count = 0;
    if (DIR* tasks = opendir("/proc/self/task"))
    {
        while (dirent* entry = readdir(tasks))
            count += entry->d_name[0] != '.';
        closedir(tasks);
    }
    return count;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

GameObject* FindGameObject(const char* name)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(TypeOf<GameObject>(), all);
    for (Object* object : all)
        if (std::string(static_cast<GameObject*>(object)->GetName()) == name)
            return static_cast<GameObject*>(object);
    return nullptr;
}

size_t CountGameObjects(const char* name)
{
    dynamic_array<Object*> all(kMemTempAlloc);
    Object::FindAllObjectsOfType(TypeOf<GameObject>(), all);
    size_t count = 0;
    for (Object* object : all)
        count += std::string(static_cast<GameObject*>(object)->GetName()) == name;
    return count;
}

size_t LiveObjectCount()
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    Object::FindAllObjectIdsOfType(&Object::s_TypeRecord, ids);
    return ids.size();
}

// A copy of the sample bundle in a fresh folder, to be broken by a case.
class BundleCopy
{
public:
    BundleCopy()
    {
        char pattern[] = "/tmp/brume-bundle-XXXXXX";
        m_Root = mkdtemp(pattern);
        mkdir((m_Root + "/Data").c_str(), 0755);
        for (const char* name : {"boot.config", "globalgamemanagers", "globalgamemanagers.assets", "level0",
                                 "sharedassets0.assets"})
            Write(name, ReadFile(std::string(BRUME_SAMPLE_BUNDLE) + "/Data/" + name));
    }
    ~BundleCopy() { std::system(("rm -rf '" + m_Root + "'").c_str()); }
    void Write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(m_Root + "/Data/" + name, std::ios::binary) << bytes;
    }
    void Remove(const std::string& name) { std::remove((m_Root + "/Data/" + name).c_str()); }
    const std::string& Root() const { return m_Root; }

private:
    std::string m_Root;
};

// The shell's steps up to a loaded first scene; false at the first failing one.
bool StartPlayer(const std::string& bundle, RecordingGfxDevice& device)
{
    // The shell's bundle is the one the environment names.
    setenv("BRUME_BUNDLE_PATH", bundle.c_str(), 1);
    PlayerRuntimeInitCore();
    SetLogPrintHook(&RecordConsole);
    ScriptingRuntimeStart((bundle + "/Data/Managed").c_str(), "", 0, nullptr);
    if (!PlayerInitEngineNoGraphics(core::string((bundle + "/Data").c_str()), core::string(bundle.c_str())))
        return false;
    SetGfxDevice(&device);
    return PlayerInitEngineGraphics();
}

// A failed start ends the process as the shell does, without cleaning up:
// what the engine holds then is no leak. Only the bundle's copy goes.
[[noreturn]] void FailedStartExit(BundleCopy& bundle)
{
    bundle.~BundleCopy();
    _exit(g_Failures == 0 ? 0 : 1);
}

class PlayerStartupOnSampleBundle : public testing::Test
{
};

TEST_F(PlayerStartupOnSampleBundle, StartsLoadsLevel0RunsFramesAndShutsDownCleanly)
{
    EXPECT_EXIT(
        {
            const int threadsBefore = ThreadCount();
            RecordingGfxDevice device;
            Check(StartPlayer(BRUME_SAMPLE_BUNDLE, device), "start-up: " + Console());
            PlayerRuntimeInitCore(); // a second call changes nothing
            Check(GetPlayerDataFolder() == core::string(BRUME_SAMPLE_BUNDLE "/Data"), "the data folder");
            PersistentManager& files = *GetPersistentManager();
            Check(files.ResolvePath(core::string("library/brume default resources")) ==
                      core::string(BRUME_SAMPLE_BUNDLE "/Data/brume default resources"),
                  "the default resources' file");
            Check(files.ResolvePath(core::string("resources/brume_builtin_extra")) ==
                      core::string("Resources/brume_builtin_extra"),
                  "the extra resources' file");
            Check(GetBuildSettings() != nullptr && GetBuildSettings()->scenes.size() == 1, "one scene in the build");
            Shader* errorShader = Shader::GetDefault();
            // The error shader's own form becomes the one unsupported shaders share.
            Check(errorShader != nullptr && errorShader->GetParsedShader() != nullptr &&
                      Shader::GetDefaultParsedShader() == errorShader->GetParsedShader(),
                  "the error shader from the default resources");
            Check(Shader::GetClearShader() != nullptr && Shader::GetClearShader()->IsSupported(), "the clear shader");
            const PlayerSettings* settings = TryGetPlayerSettings();
            Check(settings != nullptr && !settings->GetSplashScreenSettings().GetShowSplashScreen(), "splash off");
            for (int slot = 0; slot < kGlobalManagerSlotCount; ++slot)
                if (GameManagerTable::Get().expectedTypes[slot] != nullptr)
                    Check(GameManagerTable::Has(slot), std::string("manager of ") + GameManagerTable::GetSlotClassName(slot));

            // The built-in resources: the configuration and the master tables
            // as text assets, no loose table files.
            const ResourceManager* resources = GetResourceManager();
            Check(resources != nullptr, "the resource manager");
            std::string downloadConfig;
            for (const char* path : {"config/download_config", "config/server_config", "tables/sound",
                                     "tables/sound_volume", "tables/ui_resource", "tables/text_main",
                                     "tables/pitch_trajectory_1"})
            {
                const ResourceManager::Range range =
                    resources != nullptr ? resources->GetPathRange(path) : ResourceManager::Range();
                Object* asset = range.first != range.second ? range.first->second.Get() : nullptr;
                const TextAsset* text = asset != nullptr && asset->Is<TextAsset>() ? static_cast<TextAsset*>(asset) : nullptr;
                Check(text != nullptr && !text->GetScriptText().empty(), std::string("the built-in text asset ") + path);
                if (text != nullptr && downloadConfig.empty())
                    downloadConfig = text->GetScriptText().c_str();
            }
            Check(downloadConfig.find("\"mode\":0") != std::string::npos, "the download configuration: " + downloadConfig);
            Check(!IsFileCreated(BRUME_SAMPLE_BUNDLE "/Data/MasterData"), "no loose master-data folder");

            // Splash off: the shell loads the first scene at once.
            Check(PlayerLoadFirstScene(false) == nullptr, "a synchronous load returns no operation");
            GameObject* plate = FindGameObject("Home Plate");
            GameObject* field = FindGameObject("Field");
            Check(plate != nullptr && field != nullptr, "level0's objects are loaded");
            if (plate != nullptr && field != nullptr)
                Check(plate->QueryTransform()->GetParent() == field->QueryTransform(), "the hierarchy is restored");
            BrumeScene* active = GetSceneManager().GetActiveSceneRaw();
            Check(active != nullptr && active->GetBuildIndex() == 0, "level0 is the active scene");
            for (int slot = kOcclusionCullingSettingsSlot; slot <= kNavMeshSettingsSlot; ++slot)
                Check(GameManagerTable::Has(slot), std::string("level manager ") + GameManagerTable::GetSlotClassName(slot));

            for (int frame = 0; frame < 3; ++frame)
            {
                SetBatchMode(false);
                SetPlayerFrameIsRegularStep(true);
                PlayerLoopRun();
            }
            Check(device.Count("PresentFrame") >= 2, "frames are presented");

            // A second first-scene load, behind a splash: the operation of
            // "level0" completes through frames and replaces the scene.
            LoadSceneOperation* operation = PlayerLoadFirstScene(true);
            Check(operation != nullptr, "an asynchronous load returns its operation");
            for (int frame = 0; operation != nullptr && !operation->IsDone() && frame < 500; ++frame)
                PlayerLoopRun();
            Check(operation != nullptr && operation->IsDone(), "the asynchronous load completes");
            if (operation != nullptr)
                operation->Release();
            Check(CountGameObjects("Home Plate") == 1, "the reloaded scene replaced the first one");

            Console().clear();
            Check(PlayerCleanup(true), "the cleanup runs");
            Check(LiveObjectCount() == 0, "no object outlives the shutdown");
            Check(GetPersistentManager() == nullptr, "the persistent manager is gone");
            Check(!JobSystem::Exists(), "the job system is gone");
            SetGfxDevice(nullptr);
            SetLogPrintHook(nullptr);
            PlayerRuntimeCleanupCore();
            PlayerRuntimeCleanupCore(); // without a start, nothing to do
            Check(!IsPlayerRuntimeInitialized(), "the runtime core is down");
            Check(GetVirtualFileSystem() == nullptr, "the file system is gone");
            Check(ThreadCount() == threadsBefore, "no thread is left behind");
            exit(g_Failures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PlayerStartupOnSampleBundle, AMissingSettingsFileStopsTheStart)
{
    // Missing, and a folder of that name: both count as missing.
    for (bool folder : {false, true})
        EXPECT_EXIT(
            {
                BundleCopy bundle;
                bundle.Remove("globalgamemanagers");
                if (folder)
                    mkdir((bundle.Root() + "/Data/globalgamemanagers").c_str(), 0755);
                RecordingGfxDevice device;
                Check(!StartPlayer(bundle.Root(), device), "the start fails");
                const std::string expected =
                    "No GlobalGameManagers file was found at " + bundle.Root() + "/Data, quitting player!\n";
                Check(Console().find(expected) != std::string::npos, "message: " + Console());
                Check(!GameManagerTable::Has(kBuildSettingsSlot), "no manager is loaded");
                FailedStartExit(bundle);
            },
            testing::ExitedWithCode(0), "");
}

TEST_F(PlayerStartupOnSampleBundle, MissingPreloadDataStopsTheGraphicsStage)
{
    EXPECT_EXIT(
        {
            BundleCopy bundle;
            // The level's assets file stands in: a readable file without preload data.
            bundle.Write("globalgamemanagers.assets", ReadFile(bundle.Root() + "/Data/level0"));
            RecordingGfxDevice device;
            Check(!StartPlayer(bundle.Root(), device), "the graphics stage fails");
            Check(Console().find("PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n") !=
                      std::string::npos,
                  "message: " + Console());
            FailedStartExit(bundle);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(PlayerStartupOnSampleBundle, TheGeneratorWritesTheSameBytesEveryRun)
{
    EXPECT_EXIT(
        {
            char pattern[] = "/tmp/brume-sample-XXXXXX";
            const std::string folder = mkdtemp(pattern);
            PlayerRuntimeInitCore();
            InitializeEngine();
            Check(WriteSampleData(folder.c_str(), BRUME_SAMPLE_MASTER_DATA), "the files are written");
            for (const char* name : kGeneratedFiles)
            {
                const std::string built = ReadFile(std::string(BRUME_SAMPLE_BUNDLE) + "/Data/" + name);
                Check(!built.empty() && built == ReadFile(folder + "/" + name), std::string("same bytes: ") + name);
            }
            std::system(("rm -rf '" + folder + "'").c_str());
            CleanupEngine();
            CleanupEngineServices();
            PlayerRuntimeCleanupCore();
            exit(g_Failures == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
} // namespace
