#include "Runtime/SceneManager/BrumeScene.h"

#include <cstring>

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Transform/Transform.h"

namespace
{
core::string NameFromPath(const core::string& path)
{
    const char* s = path.c_str();
    const char* slash = std::strrchr(s, '/');
    const char* begin = slash != nullptr ? slash + 1 : s;
    const char* dot = std::strrchr(begin, '.');
    const char* end = dot != nullptr ? dot : s + path.size();
    return core::string(begin, static_cast<size_t>(end - begin));
}
} // namespace

BrumeScene::BrumeScene(MemLabelId label, const core::string& path, const core::string& assetPath,
                       const uint8_t guid[16], int32_t buildIndex)
    : ThreadSharedObject(label),
      m_Handle(ObjectRegistry::Get()->NextRuntimeInstanceID()),
      m_Path(path),
      m_Name(NameFromPath(path)),
      m_AssetPath(assetPath),
      m_BuildIndex(buildIndex)
{
    if (guid != nullptr)
        std::memcpy(m_Guid, guid, sizeof(m_Guid));
    m_Roots.previous = m_Roots.next = &m_Roots;
}

BrumeScene::BrumeScene(const char* name)
    : ThreadSharedObject(kMemSceneManager),
      m_Handle(ObjectRegistry::Get()->NextRuntimeInstanceID()),
      m_Name(name),
      m_LoadingState(kLoaded)
{
    m_Roots.previous = m_Roots.next = &m_Roots;
}

BrumeScene::~BrumeScene()
{
    // Transforms that outlive the scene must not point at it.
    UnlinkAllRoots();
}

void BrumeScene::LinkRoot(Transform& transform)
{
    SceneRootNode& node = transform.GetSceneRootNode();
    if (node.IsInList())
        return;
    node.owner = &transform;
    node.previous = m_Roots.previous;
    node.next = &m_Roots;
    m_Roots.previous->next = &node;
    m_Roots.previous = &node;
    transform.SetSceneInternal(this);
}

void BrumeScene::UnlinkRoot(Transform& transform)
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

void BrumeScene::UnlinkAllRoots()
{
    while (m_Roots.next != &m_Roots)
        UnlinkRoot(*m_Roots.next->owner);
}

void BrumeScene::MoveRootsTo(BrumeScene& destination)
{
    if (&destination == this)
        return;
    while (m_Roots.next != &m_Roots)
    {
        Transform& root = *m_Roots.next->owner;
        UnlinkRoot(root);
        destination.LinkRoot(root);
    }
}

size_t BrumeScene::GetRootCount() const
{
    size_t n = 0;
    for (const SceneRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        ++n;
    return n;
}

void BrumeScene::GetRoots(dynamic_array<Transform*>& out) const
{
    for (const SceneRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        out.push_back(node->owner);
}

Transform* BrumeScene::GetRoot(size_t i) const
{
    for (const SceneRootNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        if (i-- == 0)
            return node->owner;
    return nullptr;
}
