#pragma once

// Base of reference-counted objects shared between threads. Created with one
// reference; the last Release destroys the object and frees it under the
// label it was made with, so it must come from BRUME_NEW(T, label)(label, ...).

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryMacros.h"

class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemLabelId label) : m_Label(label), m_RefCount(1) {}
    ThreadSharedObject(const ThreadSharedObject&) = delete;
    ThreadSharedObject& operator=(const ThreadSharedObject&) = delete;

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_release) == 1)
        {
            std::atomic_thread_fence(std::memory_order_acquire);
            BRUME_DELETE(this, m_Label);
        }
    }
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelId GetMemLabel() const { return m_Label; }

protected:
    virtual ~ThreadSharedObject() = default;
    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);

private:
    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount;
};
