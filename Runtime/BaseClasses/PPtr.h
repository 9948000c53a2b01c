#pragma once
// A reference to an object by instance id, resolved on use (loading file
// objects on demand).
#include <cstdint>
#include <cstdio>

#include "Runtime/BaseClasses/Object.h"
#include "serialize/CommonStrings.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferOptions.h"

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
    static Object* Resolve(int32_t instanceID) { return ResolveInstanceId(instanceID, false); }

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
    void SetInstanceID(int32_t instanceID) { m_InstanceID = instanceID; }

    // "PPtr<ClassName>", the common string when the table has it.
    static const char* GetTypeString()
    {
        static const char* const text = [] {
            static char buffer[128];
            const char* className = TypeOf<T>()->className;
            std::snprintf(buffer, sizeof(buffer), "PPtr<%s>", className != nullptr ? className : "Object");
            const char* common = CommonStrings::Find(buffer);
            return common != nullptr ? common : static_cast<const char*>(buffer);
        }();
        return text;
    }

    // Stored as "m_FileID" (int) and "m_PathID" (SInt64): a file index and
    // local identifier with persistent references, else the instance id and
    // 0. The reference pass sees the instance id.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        if constexpr (requires { transfer.VisitReference(m_InstanceID); })
            transfer.VisitReference(m_InstanceID);
        else
        {
            const bool persistent = transfer.HasOption(TransferOptions::PersistentReferences);
            int32_t fileID = 0;
            int64_t pathID = 0;
            if constexpr (TransferFunction::IsWriting())
            {
                if (persistent)
                {
                    FileLocalReference reference = PersistentIdFromInstanceId(m_InstanceID);
                    fileID = reference.fileID;
                    pathID = reference.pathID;
                }
                else
                    fileID = m_InstanceID;
            }
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
            if constexpr (TransferFunction::IsReading())
            {
                if (!persistent)
                    m_InstanceID = fileID;
                else
                    m_InstanceID = fileID == 0 && pathID == 0 ? 0 : InstanceIdFromPersistentId(fileID, pathID);
            }
        }
    }

private:
    int32_t m_InstanceID = 0;
};

// A stored reference takes 12 bytes ("m_FileID" and "m_PathID"): a stored
// count of references is checked against that before anything is allocated.
template<class T>
struct SerializeTraits<PPtr<T>>
{
    static const char* GetTypeString() { return PPtr<T>::GetTypeString(); }
    static constexpr bool IsBasicType() { return false; }
    static constexpr bool MightContainReferences() { return true; }
    static constexpr uint32_t MinimumStreamSize() { return 12; }

    template<class TransferFunction>
    static void Transfer(PPtr<T>& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

// True when the transfer has just given references new values: a reader, or
// the reference pass in write-back mode.
template<class TransferFunction>
bool TransferUpdatesReferences(TransferFunction& transfer)
{
    if constexpr (requires { transfer.IsWriteBack(); })
        return transfer.IsWriteBack();
    else
        return TransferFunction::IsReading();
}
