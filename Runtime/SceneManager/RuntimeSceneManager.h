#pragma once
// Seam until the scene manager lands: only the active scene, which transforms
// that become roots join. The real manager (scene stack, loading, level
// managers) replaces this file.
class BrumeScene;

class RuntimeSceneManager
{
public:
    // Null when no scene is active.
    BrumeScene* GetActiveScene() const { return m_ActiveScene; }
    void SetActiveScene(BrumeScene* scene) { m_ActiveScene = scene; }

private:
    BrumeScene* m_ActiveScene = nullptr;
};

RuntimeSceneManager& GetSceneManager();
