#include "serialize/IDCollectorFunctor.h"

#include "Runtime/BaseClasses/PPtr.h"
#include "serialize/RemapTransfer.h"

IDCollectorFunctor::IDCollectorFunctor(std::set<int32_t>& ids) : m_IDs(ids), m_Pending(kMemTempAlloc), m_Visiting(false)
{
}

int32_t IDCollectorFunctor::GenerateInstanceID(int32_t instanceID, uint32_t metaFlags)
{
    if ((metaFlags & TransferMetaFlags::StrongReference) == 0)
        return instanceID;
    Object* object = PPtr<Object>::Resolve(instanceID);
    if (object == nullptr)
        return instanceID;
    if (!m_IDs.insert(instanceID).second)
        return instanceID;

    m_Pending.push_back(instanceID);
    if (m_Visiting)
        return instanceID;
    m_Visiting = true;
    while (!m_Pending.empty())
    {
        Object* next = PPtr<Object>::Resolve(m_Pending.back());
        m_Pending.pop_back();
        if (next == nullptr)
            continue;
        RemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(this);
        next->TransferRemap(transfer);
    }
    m_Visiting = false;
    return instanceID;
}

void CollectStrongDependencies(Object& object, std::set<int32_t>& ids)
{
    IDCollectorFunctor collector(ids);
    collector.GenerateInstanceID(object.GetInstanceID(), TransferMetaFlags::StrongReference);
}
