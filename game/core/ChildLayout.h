#pragma once
// A pool of copies of one prefab that a container hands out and takes back
// (the markers of a track, the items of a list). Only what the generic
// layouts use so far: taking the next copy under a parent and returning a
// container's children.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace game
{
class ChildLayout : public BrumeEngine::MonoBehaviour
{
    BRUME_SCRIPT_CLASS(ChildLayout, BrumeEngine::MonoBehaviour)
public:
    // Copies are made from the prefab, growthStep at a time, when no free copy
    // is left (none without a prefab or with a step below 1).
    void Setup(BrumeEngine::GameObject* prefab, int32_t growthStep);
    // The next free copy, active and under the parent; null when none can be
    // had.
    BrumeEngine::GameObject* TakeNextUnder(BrumeEngine::GameObject* parent);
    template <class T>
    T* TakeNext(BrumeEngine::GameObject* parent)
    {
        BrumeEngine::GameObject* taken = TakeNextUnder(parent);
        return taken != nullptr ? BrumeEngine::GameObject::GetComponent<T>(taken) : nullptr;
    }
    // Every child of the container goes back to the pool, inactive.
    void Apply(BrumeEngine::GameObject* container);
    int32_t get_FreeCount() const { return static_cast<int32_t>(m_Free.size()); }

private:
    void Grow();
    sys::Ref<BrumeEngine::GameObject> m_Prefab;
    int32_t m_GrowthStep = 0;
    dynamic_array<sys::Ref<BrumeEngine::GameObject>> m_Free;
};
} // namespace game
