#pragma once

// A process-wide heap object created by the runtime's init pass (or on first
// use) and destroyed by its cleanup pass, whatever order static constructors
// run in. Declare one as a static object:
//   static LazyStatic<Registry> s_Registry(kMemUtility, "Log System", "LogMessages");

#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/StringUtility.h"

// Serialises the creation of every lazily created static, so two first uses
// create one object.
ReadWriteSpinLock& LazyStaticCreationLock();

template <class T>
class LazyStatic
{
public:
    explicit LazyStatic(MemLabelId label, const char* areaName = "", const char* objectName = "", int32_t order = 0)
        : m_Label(label)
    {
        StringCopyBounded(m_AreaName, areaName, sizeof(m_AreaName), StringLength(areaName));
        StringCopyBounded(m_ObjectName, objectName, sizeof(m_ObjectName), StringLength(objectName));
        RuntimeInitCallbacks::Register(&m_Node, &CreateCallback, &Destroy, order, this);
    }
    ~LazyStatic() { RuntimeInitCallbacks::Unregister(&m_Node); }
    LazyStatic(const LazyStatic&) = delete;
    LazyStatic& operator=(const LazyStatic&) = delete;

    // Creates the object when it does not exist yet.
    T& Get()
    {
        T* object = m_Object.load(std::memory_order_acquire);
        if (object == nullptr)
            object = static_cast<T*>(Create(this));
        return *object;
    }
    // Null until created and after the cleanup pass.
    T* GetIfExists() const { return m_Object.load(std::memory_order_acquire); }

    const char* GetAreaName() const { return m_AreaName; }
    const char* GetObjectName() const { return m_ObjectName; }

private:
    static size_t StringLength(const char* text)
    {
        size_t length = 0;
        while (text[length] != '\0')
            ++length;
        return length;
    }

    static void* Create(void* userData)
    {
        LazyStatic* self = static_cast<LazyStatic*>(userData);
        ReadWriteSpinLock::AutoWriteLock lock(LazyStaticCreationLock());
        T* object = self->m_Object.load(std::memory_order_acquire);
        if (object == nullptr)
        {
            object = new (BRUME_MALLOC_ALIGNED(self->m_Label, sizeof(T), kAlignment)) T();
            self->m_Object.store(object, std::memory_order_release);
        }
        return object;
    }
    static void CreateCallback(void* userData) { Create(userData); }

    static void Destroy(void* userData)
    {
        LazyStatic* self = static_cast<LazyStatic*>(userData);
        T* object = self->m_Object.exchange(nullptr, std::memory_order_acq_rel);
        if (object == nullptr)
            return;
        object->~T();
        BRUME_FREE(self->m_Label, object);
    }

    static constexpr size_t kAlignment = alignof(T) > 16 ? alignof(T) : 16;

    std::atomic<T*> m_Object{nullptr};
    MemLabelId m_Label;
    char m_AreaName[32];
    char m_ObjectName[32];
    RuntimeInitCallbacks::Node m_Node{};
};
