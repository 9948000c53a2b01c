#pragma once
// An asynchronous scene unload: nothing on the loading thread; the main
// thread unloads the scene (if it still exists) when its turn comes.
#include <cstdint>

#include "Runtime/PreloadManager/PreloadManager.h"

class UnloadSceneOperation : public PreloadManagerOperation
{
public:
    UnloadSceneOperation(MemLabelId label, int32_t sceneHandle)
        : PreloadManagerOperation(label), m_SceneHandle(sceneHandle)
    {
    }
    void Perform() override {}
    void IntegrateMainThread() override;

private:
    int32_t m_SceneHandle;
};
