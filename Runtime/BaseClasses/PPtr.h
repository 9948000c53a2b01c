#pragma once
// A reference to an object by instance id, resolved on use (loading file
// objects on demand).
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"

template<typename T = Object>
class PPtr
{
public:
    PPtr() = default;
    explicit PPtr(int32_t instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* obj) : m_InstanceID(obj != nullptr ? obj->GetInstanceID() : 0) {}

    // 0 gives null; a registered object is returned as is; anything else is
    // loaded through the persistent manager (positive ids only). Reads the
    // id map without the lock: main thread.
    static Object* Resolve(int32_t instanceID)
    {
        if (instanceID == 0)
            return nullptr;
        if (Object* found = ObjectRegistry::Get()->Find(instanceID))
            return found;
        return ObjectLoadByInstanceId(instanceID);
    }

    int32_t GetInstanceID() const { return m_InstanceID; }
    // Null when the object is gone or not of class T.
    T* Get() const
    {
        Object* obj = Resolve(m_InstanceID);
        return obj != nullptr && obj->Is<T>() ? static_cast<T*>(obj) : nullptr;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }

private:
    int32_t m_InstanceID = 0;
};
