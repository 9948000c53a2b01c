#include "game/core/ChildLayout.h"

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/Transform.h"

namespace game
{
void ChildLayout::Setup(BrumeEngine::GameObject* prefab, int32_t growthStep)
{
    m_Prefab = prefab;
    m_GrowthStep = growthStep;
}

void ChildLayout::Grow()
{
    if (!BrumeEngine::Object::IsAlive(m_Prefab.Get()))
        return;
    BrumeEngine::Transform* holder = get_transform();
    for (int32_t i = 0; i < m_GrowthStep; ++i)
    {
        BrumeEngine::GameObject* copy = BrumeEngine::Object::Instantiate<BrumeEngine::GameObject>(m_Prefab.Get(), holder);
        copy->SetActive(false);
        m_Free.push_back(sys::Ref<BrumeEngine::GameObject>(copy));
    }
}

BrumeEngine::GameObject* ChildLayout::TakeNextUnder(BrumeEngine::GameObject* parent)
{
    // Copies destroyed behind the pool's back are dropped.
    while (!m_Free.empty() && !BrumeEngine::Object::IsAlive(m_Free.back().Get()))
        m_Free.pop_back();
    if (m_Free.empty())
        Grow();
    if (m_Free.empty() || !BrumeEngine::Object::IsAlive(parent))
        return nullptr;
    sys::Ref<BrumeEngine::GameObject> taken = m_Free.back();
    m_Free.pop_back();
    taken->get_transform()->SetParent(parent->get_transform(), false);
    taken->SetActive(true);
    return taken.Get();
}

void ChildLayout::Apply(BrumeEngine::GameObject* container)
{
    if (!BrumeEngine::Object::IsAlive(container))
        return;
    BrumeEngine::Transform* from = container->get_transform();
    BrumeEngine::Transform* holder = get_transform();
    while (from->get_childCount() > 0)
    {
        BrumeEngine::GameObject* child = from->GetChild(from->get_childCount() - 1)->get_gameObject();
        child->SetActive(false);
        child->get_transform()->SetParent(holder, false);
        m_Free.push_back(sys::Ref<BrumeEngine::GameObject>(child));
    }
}
} // namespace game

BRUME_SCRIPT_CLASS_IMPL(game::ChildLayout, "Game.dll", "", [](sys::ClassBuilder<game::ChildLayout>&) {})
