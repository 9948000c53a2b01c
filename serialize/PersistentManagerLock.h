#pragma once
// Takes the persistent manager's locks that an operation needs and its
// caller does not already hold (lockFlags), and releases exactly those.
#include <cstdint>

#include "serialize/PersistentManager.h"

class PersistentManagerLock
{
public:
    PersistentManagerLock(PersistentManager& manager, uint32_t wanted, uint32_t held)
        : m_Manager(manager), m_Taken(wanted & ~held)
    {
        m_Manager.LockManager(m_Taken);
    }
    ~PersistentManagerLock() { m_Manager.UnlockManager(m_Taken); }
    PersistentManagerLock(const PersistentManagerLock&) = delete;
    PersistentManagerLock& operator=(const PersistentManagerLock&) = delete;

private:
    PersistentManager& m_Manager;
    uint32_t m_Taken;
};
