#pragma once
// A weak reference: a counted cell that holds an object pointer. The object
// owns one reference and clears the pointer when it goes away; holders keep
// the cell alive and read null from then on. The count is atomic because
// cells are shared with other threads; the pointer is read and cleared on
// the owner's thread.
#include <atomic>
#include <cstdint>

template<class T>
class WeakPtrSharedData
{
public:
    explicit WeakPtrSharedData(T* object) : m_Object(object) {}
    T* Get() const { return m_Object.load(std::memory_order_acquire); }
    void Clear() { m_Object.store(nullptr, std::memory_order_release); }
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the cell with the last reference.
    void Release()
    {
        if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

private:
    ~WeakPtrSharedData() = default;
    std::atomic<int> m_RefCount{1};
    std::atomic<T*> m_Object;
};

// A counted reference to a cell.
template<class T>
class WeakPtr
{
public:
    WeakPtr() = default;
    explicit WeakPtr(WeakPtrSharedData<T>* data) : m_Data(data)
    {
        if (m_Data)
            m_Data->AddRef();
    }
    WeakPtr(const WeakPtr& other) : WeakPtr(other.m_Data) {}
    WeakPtr& operator=(const WeakPtr& other)
    {
        if (other.m_Data)
            other.m_Data->AddRef();
        WeakPtrSharedData<T>* old = m_Data;
        m_Data = other.m_Data;
        if (old)
            old->Release();
        return *this;
    }
    ~WeakPtr()
    {
        if (m_Data)
            m_Data->Release();
    }
    T* Get() const { return m_Data ? m_Data->Get() : nullptr; }
    WeakPtrSharedData<T>* GetSharedData() const { return m_Data; }
    bool IsNull() const { return Get() == nullptr; }

private:
    WeakPtrSharedData<T>* m_Data = nullptr;
};
