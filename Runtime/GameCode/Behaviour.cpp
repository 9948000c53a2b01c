#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "serialize/TransferKinds.h"

namespace
{
BaseBehaviourManager* g_Managers[4] = {};

void CreateManagers()
{
    g_Managers[0] = new BehaviourManager();
    g_Managers[1] = new FixedBehaviourManager();
    g_Managers[2] = new LateBehaviourManager();
    g_Managers[3] = new UpdateManager();
}

void DestroyManagers()
{
    // Each slot is emptied before its manager goes, so code that runs while
    // a manager is destroyed never reaches a half-destroyed one.
    for (BaseBehaviourManager*& slot : g_Managers)
    {
        BaseBehaviourManager* manager = slot;
        slot = nullptr;
        delete manager;
    }
}
}

BRUME_IMPLEMENT_OBJECT_CLASS(Behaviour, &Brume::Component::s_TypeRecord, "Behaviour", "", 8, true, CreateManagers, nullptr, DestroyManagers)

bool BehaviourManagersExist()
{
    for (BaseBehaviourManager* manager : g_Managers)
        if (manager == nullptr)
            return false;
    return true;
}

BehaviourManager& GetBehaviourManager()
{
    return *static_cast<BehaviourManager*>(g_Managers[0]);
}

FixedBehaviourManager& GetFixedBehaviourManager()
{
    return *static_cast<FixedBehaviourManager*>(g_Managers[1]);
}

LateBehaviourManager& GetLateBehaviourManager()
{
    return *static_cast<LateBehaviourManager*>(g_Managers[2]);
}

UpdateManager& GetUpdateManager()
{
    return *static_cast<UpdateManager*>(g_Managers[3]);
}

template<class TransferFunction>
void Behaviour::Transfer(TransferFunction& transfer)
{
    Brume::Component::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", 0x101);
    transfer.Align();
}

IMPLEMENT_OBJECT_SERIALIZE(Behaviour)

void Behaviour::AfterLoad(AfterLoadMode mode)
{
    Brume::Component::AfterLoad(mode);
    GameObject* go = GetGameObjectPtr();
    UpdateManagerMembership(go != nullptr && go->IsActiveInHierarchy());
}

void Behaviour::Deactivate(int)
{
    if (m_IsAddedToManager)
    {
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if (enabled == (m_Enabled != 0))
        return;
    m_Enabled = enabled ? 1 : 0;
    GameObject* go = GetGameObjectPtr();
    UpdateManagerMembership(go != nullptr && go->IsActiveInHierarchy());
}

void Behaviour::UpdateManagerMembership(bool active)
{
    bool member = m_IsAddedToManager != 0;
    if (active && m_Enabled && !member)
    {
        m_IsAddedToManager = 1;
        AddToManager();
    }
    else if (member && (!active || !m_Enabled))
    {
        m_IsAddedToManager = 0;
        RemoveFromManager();
    }
}
