#pragma once
// Seam until the scene manager lands: the active scene and the stack of
// scenes being integrated, which transforms that become roots join. The real
// manager (loading, level managers, callbacks) replaces this file.
#include "Runtime/Containers/dynamic_array.h"

class BrumeScene;

class RuntimeSceneManager
{
public:
    // Null when no scene is active.
    BrumeScene* GetActiveScene() const { return m_ActiveScene; }
    void SetActiveScene(BrumeScene* scene) { m_ActiveScene = scene; }
    // The active scene, else the scene being integrated, else null.
    BrumeScene* GetSceneForNewRoots() const { return m_ActiveScene != nullptr ? m_ActiveScene : GetIntegratingScene(); }
    // The top of the stack of scenes being integrated, or null.
    BrumeScene* GetIntegratingScene() const { return m_IntegratingScenes.empty() ? nullptr : m_IntegratingScenes.back(); }
    void BeginIntegration(BrumeScene* scene) { m_IntegratingScenes.push_back(scene); }
    // Takes the scene off the stack (wherever it is).
    void EndIntegration(BrumeScene* scene);

private:
    BrumeScene* m_ActiveScene = nullptr;
    dynamic_array<BrumeScene*> m_IntegratingScenes;
};

RuntimeSceneManager& GetSceneManager();
