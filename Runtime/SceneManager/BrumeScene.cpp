#include "Runtime/SceneManager/BrumeScene.h"

#include "Runtime/Transform/Transform.h"

BrumeScene::BrumeScene()
{
    m_Roots.previous = m_Roots.next = &m_Roots;
}

BrumeScene::~BrumeScene()
{
    // Transforms that outlive the scene must not point at it.
    while (m_Roots.next != &m_Roots)
        RemoveRootTransform(*m_Roots.next->owner);
}

void BrumeScene::AddRootTransform(BrumeScene& scene, Transform& transform)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    node.owner = &transform;
    node.previous = scene.m_Roots.previous;
    node.next = &scene.m_Roots;
    scene.m_Roots.previous->next = &node;
    scene.m_Roots.previous = &node;
    transform.SetSceneInternal(&scene);
}

void BrumeScene::RemoveRootTransform(Transform& transform)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    if (node.IsInList())
    {
        node.previous->next = node.next;
        node.next->previous = node.previous;
        node.previous = node.next = nullptr;
    }
    transform.SetSceneInternal(nullptr);
}

size_t BrumeScene::GetRootCount() const
{
    size_t n = 0;
    for (const SceneRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        ++n;
    return n;
}

Transform* BrumeScene::GetRoot(size_t i) const
{
    for (const SceneRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        if (i-- == 0)
            return node->owner;
    return nullptr;
}
