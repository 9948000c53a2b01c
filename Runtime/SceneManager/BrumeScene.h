#pragma once
// Seam until the scene manager lands: a loaded scene as transforms see it,
// its scene mask word and its list of root transforms. The real scene record
// (loading, game-object bookkeeping, level managers) replaces this file.
#include <cstddef>
#include <cstdint>

#include "Runtime/SceneManager/SceneRootNode.h"

class BrumeScene
{
public:
    BrumeScene();
    ~BrumeScene();
    BrumeScene(const BrumeScene&) = delete;
    BrumeScene& operator=(const BrumeScene&) = delete;

    // Links the transform unless it is already in a list; sets its scene.
    static void AddRootTransform(BrumeScene& scene, Transform& transform);
    // Unlinks it when linked; clears its scene.
    static void RemoveRootTransform(Transform& transform);

    uint64_t GetSceneMask() const { return m_SceneMask; }
    size_t GetRootCount() const;
    // In the order they were added.
    Transform* GetRoot(size_t i) const;

private:
    uint64_t m_SceneMask = 0x8000000000000000ull;
    SceneRootNode m_Roots; // sentinel of a circular list
};
