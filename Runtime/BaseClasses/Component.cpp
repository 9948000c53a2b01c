#include "Runtime/BaseClasses/Component.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandlerRegistry.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/TransferKinds.h"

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

// Links between game objects and components travel with the object's file,
// not with an in-memory copy of it.
template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if (transfer.HasOption(TransferOptions::InMemoryCopy))
        return;
    PPtr<GameObject> link(m_GameObject);
    transfer.Transfer(link, "m_GameObject", TransferMetaFlags::StrongReference | 0x1);
    if (TransferUpdatesReferences(transfer))
    {
        // Only a game object is kept; anything else leaves the component detached.
        Object* target = ResolveInstanceId(link.GetInstanceID(), transfer.HasOption(TransferOptions::NoReferenceLoading));
        m_GameObject = target != nullptr && target->Is<GameObject>() ? static_cast<GameObject*>(target) : nullptr;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(Component)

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
