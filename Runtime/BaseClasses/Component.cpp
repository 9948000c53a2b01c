#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/Logging/LogAssert.h"

namespace Brume
{
BRUME_IMPLEMENT_OBJECT_CLASS(Component, &EditorExtension::s_TypeRecord, "Component", "Brume", 2, false, nullptr, nullptr, nullptr)

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

void Component::SetEnabled(bool)
{
    LOG_WARNING_OBJ(GetInstanceID(),
                    "Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
                    GetClassName());
}

void Component::SendMessageToGameObject(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject != nullptr)
        m_GameObject->SendMessageToComponents(message, data);
}

void Component::CheckConsistency()
{
    if (m_GameObject == nullptr || m_GameObject->GetComponentIndex(this) >= 0)
        return;
    LOG_ERROR_OBJ(m_GameObject->GetInstanceID(), "CheckConsistency: GameObject does not reference component %s. Fixing.",
                  GetClassName());
    m_GameObject->AppendComponentPair(this);
    m_GameObject->AttachComponent(this);
}
}
