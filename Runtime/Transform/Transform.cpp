#include "Runtime/Transform/Transform.h"

#include "Runtime/BaseClasses/GameObject.h"

BRUME_IMPLEMENT_OBJECT_CLASS(Transform, &Brume::Component::s_TypeRecord, "Transform", "", 4, false, nullptr, nullptr, nullptr)

Transform::Transform(MemLabelId label, ObjectCreationMode mode) : Brume::Component(label, mode), m_Children(label) {}

Transform::~Transform()
{
    Unlink();
    for (Transform* child : m_Children)
        child->m_Parent = nullptr;
}

void Transform::Unlink()
{
    if (m_Parent == nullptr)
        return;
    dynamic_array<Transform*>& siblings = m_Parent->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
    {
        if (siblings[i] == this)
        {
            siblings.erase(siblings.begin() + i);
            break;
        }
    }
    m_Parent = nullptr;
}

void Transform::SetParent(Transform* parent)
{
    for (Transform* up = parent; up != nullptr; up = up->m_Parent)
        if (up == this)
            return; // would make a cycle
    Unlink();
    m_Parent = parent;
    if (parent != nullptr)
        parent->m_Children.push_back(this);
    if (GameObject* go = GetGameObjectPtr())
        go->RefreshActivation();
}

void Transform::MergeInto(Transform& survivor)
{
    while (!m_Children.empty())
        m_Children.front()->SetParent(&survivor);
    if (survivor.m_Parent == nullptr && m_Parent != nullptr && m_Parent != &survivor)
        survivor.SetParent(m_Parent);
    Unlink();
}
