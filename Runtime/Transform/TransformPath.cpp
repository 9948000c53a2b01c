// Transforms found by slash-separated paths of game-object names, and the
// path of a transform below an ancestor.
#include <cstring>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Bounds the recursion through long paths and chains of "..".
constexpr int kMaxPathNesting = 2000;
int g_PathNesting = 0;

struct NestingScope
{
    NestingScope() { ++g_PathNesting; }
    ~NestingScope() { --g_PathNesting; }
    NestingScope(const NestingScope&) = delete;
    NestingScope& operator=(const NestingScope&) = delete;
};

bool IsActiveGameObject(const Transform* t)
{
    const GameObject* go = t->GetGameObjectPtr();
    return go != nullptr && go->IsActiveInHierarchy();
}

Transform* MatchPathRoot(const char* path, GameObject& go, bool rooted)
{
    const char* name = go.GetName();
    const size_t length = std::strlen(name);
    if (std::strncmp(path, name, length) != 0)
        return nullptr;
    Transform* x = go.QueryTransform();
    if (x == nullptr || (rooted && x->GetParent() != nullptr))
        return nullptr;
    const char* rest = path + length;
    if (*rest == '/')
        ++rest;
    if (*rest == '\0' && go.IsActiveInHierarchy())
        return x;
    return x->FindByPath(rest, true);
}
}

Transform* Transform::FindByPath(const char* path, bool activeOnly)
{
    NestingScope nesting;
    if (g_PathNesting > kMaxPathNesting)
        return nullptr;
    if (*path == '\0')
        return this;
    const char* slash = std::strchr(path, '/');
    const size_t segment = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    if (segment == 2 && path[0] == '.' && path[1] == '.')
    {
        if (slash == nullptr)
            return m_Father;
        return m_Father != nullptr ? m_Father->FindByPath(slash + 1, false) : nullptr;
    }
    if (path[0] == '/')
        return FindActiveTransformByPath(path);

    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (activeOnly && !IsActiveGameObject(child))
            continue;
        const char* name = child->GetName();
        if (std::strlen(name) != segment || std::memcmp(name, path, segment) != 0)
            continue;
        if (slash == nullptr)
            return child;
        // A later child of the same name may still lead to a match.
        if (Transform* found = child->FindByPath(slash + 1, false))
            return found;
    }
    return nullptr;
}

Transform* FindActiveTransformByPath(const char* path)
{
    const bool rooted = *path == '/';
    if (rooted)
        ++path;
    if (*path == '\0')
        return nullptr;
    for (ActiveListLink* list : {GameObject::GetActiveTaggedList(), GameObject::GetActiveUntaggedList()})
    {
        if (list == nullptr)
            continue;
        for (ActiveListLink* link = list->next; link != list; link = link->next)
            if (Transform* found = MatchPathRoot(path, *GameObject::FromActiveLink(link), rooted))
                return found;
    }
    return nullptr;
}

core::string Transform::BuildPathTo(const Transform* ancestor) const
{
    dynamic_array<const Transform*> chain(kMemTempAlloc);
    chain.reserve(32);
    for (const Transform* t = this; t != nullptr && t != ancestor; t = t->m_Father)
        chain.push_back(t);
    core::string path(kMemString);
    path.reserve(512);
    for (size_t i = chain.size(); i-- > 0;)
    {
        path.append(chain[i]->GetName());
        if (i != 0)
            path.append("/", 1);
    }
    return path;
}
