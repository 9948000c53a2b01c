#pragma once
// A scene load: reads the scene's shared assets and its scene file on the
// loading thread, integrates the assets while loading goes on, and at the end
// awakens the scene's objects group by group on the main thread, after
// unloading the previous scenes when the load replaces them.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/PreloadManager/LoadOperation.h"

class AfterLoadQueue;
class BrumeScene;
class MessageIdentifier;

// "OnLevelWasLoaded": sent to every active game object after a single-mode
// load, with the scene's build index.
extern MessageIdentifier kLevelWasLoaded;

class LoadSceneOperation : public LoadOperation
{
public:
    enum LoadMode : int32_t
    {
        kSingle = 0,     // replaces the loaded scenes
        kAdditive = 1,
        kFirstScene = 2, // the player's first scene
    };

    // Holds one reference to the scene.
    LoadSceneOperation(MemLabelId label, BrumeScene* scene, const core::string& scenePath, int32_t loadMode,
                       bool mustCompleteNextFrame);
    ~LoadSceneOperation() override;

    void Perform() override;
    // The queues first, one extra step once performed, then true.
    bool IntegrateTimeSliced(int32_t budgetMs) override;
    void IntegrateMainThread() override;
    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    void ReportTiming(float performMs, float integrateMs, float timeSlicedMs, float totalMs) override;

    BrumeScene* GetScene() const { return m_Scene; }
    const core::string& GetScenePath() const { return m_ScenePath; }
    int32_t GetLoadMode() const { return m_LoadMode; }

private:
    void ReplaceLoadedScenes();
    void IntegrateCommon();

    BrumeScene* m_Scene;
    core::string m_ScenePath;
    // The scene's own objects by awake group; filled before the state says
    // performed, read on the main thread only afterwards.
    AfterLoadQueue* m_LoadedObjects;
    int32_t m_LoadMode;
    bool m_AllowSceneActivation = true;
    bool m_ExtraIntegrationStep = false;
    bool m_MustCompleteNextFrame;
};
