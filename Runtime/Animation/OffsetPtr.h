#pragma once
// Self-relative pointers and the allocator interface of the animation
// runtime's single-block records (also used by the audio mixer constant).
// An OffsetPtr keeps the signed byte distance from itself to its target, 0
// for null, so a record built in one block stays valid wherever the block
// is; such records are never copied by value.
#include <cstddef>
#include <cstdint>

template<class T>
class OffsetPtr
{
public:
    OffsetPtr() = default;
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    T* Get() const
    {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target)
    {
        m_Offset = target == nullptr ? 0 : int64_t(reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this));
    }
    bool IsNull() const { return m_Offset == 0; }
    T& operator[](size_t index) const { return Get()[index]; }
    T* operator->() const { return Get(); }

private:
    int64_t m_Offset = 0;
};

// Where runtime records take their memory from (a label, a heap, a block).
class RuntimeBaseAllocator
{
public:
    virtual ~RuntimeBaseAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment) = 0;
    virtual void Deallocate(void* pointer) = 0;
};
