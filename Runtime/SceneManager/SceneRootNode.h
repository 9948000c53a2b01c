#pragma once
// The intrusive link by which a root Transform sits in its scene's list of
// root transforms. Previous is null while the transform is in no list.
class Transform;

struct SceneRootNode
{
    SceneRootNode* previous = nullptr;
    SceneRootNode* next = nullptr;
    Transform* owner = nullptr;

    bool IsInList() const { return previous != nullptr; }
};
