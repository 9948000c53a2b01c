#include "Runtime/PreloadManager/UnloadSceneOperation.h"

#include "Runtime/SceneManager/RuntimeSceneManager.h"

void UnloadSceneOperation::IntegrateMainThread()
{
    RuntimeSceneManager& scenes = GetSceneManager();
    if (BrumeScene* scene = scenes.GetSceneByHandle(m_SceneHandle))
    {
        scenes.UnloadSceneSteps(scene);
        scenes.RemoveScene(scene);
    }
    SetProgress(1.0f);
}
