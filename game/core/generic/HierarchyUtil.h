#pragma once
// Walks of a scene hierarchy by component type, from the scripting side.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "game/core/generic/List.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Transform.h"

namespace game
{
struct HierarchyUtil
{
    // Calls the action with every live component T of the root and of its
    // descendants: the root first, then each child's whole subtree in child
    // order. The walk keeps its own stack, so a deep hierarchy from a loaded
    // file cannot exhaust the call stack; child counts are read again at each
    // step, as an enumerator would. A missing action raises
    // NullReferenceException once a component is found.
    template <class T, class Action>
    static void ForEachComponent(BrumeEngine::Transform* root, Action&& action)
    {
        if (root == nullptr)
            RaiseNullReference();
        struct Frame
        {
            sys::Ref<BrumeEngine::Transform> transform;
            int32_t nextChild;
        };
        dynamic_array<Frame> stack;
        Visit<T>(root, action);
        stack.push_back(Frame{sys::Ref<BrumeEngine::Transform>(root), 0});
        while (!stack.empty())
        {
            Frame& top = stack.back();
            if (top.nextChild >= top.transform->get_childCount())
            {
                stack.pop_back();
                continue;
            }
            BrumeEngine::Transform* child = top.transform->GetChild(top.nextChild++);
            Visit<T>(child, action);
            stack.push_back(Frame{sys::Ref<BrumeEngine::Transform>(child), 0});
        }
    }

private:
    template <class T, class Action>
    static void Visit(BrumeEngine::Transform* transform, Action& action)
    {
        T* component = BrumeEngine::Component::GetComponent<T>(transform);
        if (!BrumeEngine::Object::IsAlive(component))
            return;
        if constexpr (requires { static_cast<bool>(action); })
            if (!static_cast<bool>(action))
                RaiseNullReference();
        action(component);
    }
};
} // namespace game
