#include "Runtime/SceneManager/RuntimeSceneManager.h"

void RuntimeSceneManager::EndIntegration(BrumeScene* scene)
{
    for (size_t i = m_IntegratingScenes.size(); i-- > 0;)
        if (m_IntegratingScenes[i] == scene)
        {
            m_IntegratingScenes.erase(m_IntegratingScenes.begin() + i);
            return;
        }
}

RuntimeSceneManager& GetSceneManager()
{
    static RuntimeSceneManager manager;
    return manager;
}
