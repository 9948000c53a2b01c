#pragma once
// Seam until the transform hierarchy lands: a Transform component with a
// parent link and an ordered child list, which is all game-object
// activation walks. The real Transform (hierarchy records, local and world
// values, change dispatch) replaces this file.
#include <cstdint>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Containers/dynamic_array.h"

class BrumeScene;

class Transform : public Brume::Component
{
public:
    explicit Transform(MemLabelId label, ObjectCreationMode mode);
    // Leaves the parent's child list; children lose their parent link.
    ~Transform() override;

    Transform* GetParent() const { return m_Parent; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t i) const { return *m_Children[i]; }
    // Relinks only (appended last under the new parent); no world pose, no
    // messages. The game object's activation is refreshed.
    void SetParent(Transform* parent);
    // The scene that holds the root: none until scenes land.
    BrumeScene* GetScene() const { return nullptr; }
    // Hands this transform's children and parent slot to `survivor`.
    void MergeInto(Transform& survivor);

    BRUME_DECLARE_OBJECT_CLASS

private:
    void Unlink();

    Transform* m_Parent = nullptr;
    dynamic_array<Transform*> m_Children;
};
