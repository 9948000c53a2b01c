#pragma once
// The root of every scripting object, its strong and weak references and the
// garbage-collector handle table. There is no tracing collector: an object
// lives while references or strong handles count it; at count 0 it is queued
// and freed at the next safe point (RuntimeCollectPending: end of frame, scene
// load, a requested collection) unless something counted it again meanwhile.
// Raw pointers are therefore good until the next safe point, as with a
// collector that only runs between frames. Cycles are not collected: make
// back-references weak.
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sys
{
class ScriptClass;

class Object
{
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The scripting class of the object (word 0 is the vtable that answers).
    virtual ScriptClass* GetClass() const;
    static ScriptClass* StaticClass();

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // At count 0 the object is queued for the next safe point.
    void Release();
    uint32_t GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }
    // The class or one of its bases (or an interface it implements).
    bool IsInstanceOf(const ScriptClass* klass) const;

    // Objects are made by the runtime's allocators (sys::New, the class
    // factories, strings and arrays) and freed only at safe points.
    static void* operator new(size_t size);
    // Strings and arrays are built in place in memory sized for their items.
    static void* operator new(size_t, void* memory) noexcept { return memory; }
    static void operator delete(void* memory);

private:
    friend struct ObjectAccess;
    std::atomic<uint32_t> m_RefCount{0};
    std::atomic<uint32_t> m_State{0};
};

static_assert(sizeof(Object) == 16, "fields of scripting objects start at byte 16");

// Queues a fresh object (count 0) so that it is freed at the next safe point
// unless something references it by then. Every allocator calls it.
Object* Adopt(Object* fresh);
// Frees every queued object whose count is still 0; freeing one may queue
// more, which are freed in the same pass. Main thread, no raw pointers held.
void RuntimeCollectPending();
size_t RuntimePendingCount();

[[noreturn]] void ThrowNullReference();

// Strong reference. `->` on a null reference raises NullReferenceException.
template <class T>
class Ref
{
public:
    using ScriptRefTarget = T;
    Ref() = default;
    Ref(std::nullptr_t) {}
    // The count goes through Object's own AddRef and Release: a class may
    // have a Release of its own (the ability block drops its parts with it).
    Ref(T* object) : m_Object(object)
    {
        if (m_Object != nullptr)
            static_cast<Object*>(m_Object)->AddRef();
    }
    Ref(const Ref& other) : Ref(other.m_Object) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.Get()))
    {
    }
    Ref(Ref&& other) noexcept : m_Object(other.m_Object) { other.m_Object = nullptr; }
    ~Ref()
    {
        if (m_Object != nullptr)
            static_cast<Object*>(m_Object)->Release();
    }
    Ref& operator=(const Ref& other)
    {
        Ref(other).Swap(*this);
        return *this;
    }
    Ref& operator=(Ref&& other) noexcept
    {
        Ref(static_cast<Ref&&>(other)).Swap(*this);
        return *this;
    }
    Ref& operator=(T* object)
    {
        Ref(object).Swap(*this);
        return *this;
    }
    void Swap(Ref& other) noexcept
    {
        T* object = m_Object;
        m_Object = other.m_Object;
        other.m_Object = object;
    }

    T* Get() const { return m_Object; }
    T* operator->() const
    {
        if (m_Object == nullptr)
            ThrowNullReference();
        return m_Object;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return m_Object != nullptr; }
    friend bool operator==(const Ref& a, const Ref& b) { return a.m_Object == b.m_Object; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.m_Object == nullptr; }

private:
    T* m_Object = nullptr;
};

// Garbage-collector handles: 32-bit entries of one table. A strong handle
// counts its target; a weak one does not and reads null once the target's
// count is 0.
constexpr uint32_t kNoGCHandle = 0xFFFFFFFFu;
uint32_t RuntimeGCHandleNew(Object* object);
uint32_t RuntimeGCHandleNewWeak(Object* object);
void RuntimeGCHandleFree(uint32_t handle);
Object* RuntimeGCHandleGetTarget(uint32_t handle);
uint32_t RuntimeGCHandleLiveCount();

// Weak reference through a weak handle of the table.
class WeakRefBase
{
public:
    WeakRefBase() = default;
    explicit WeakRefBase(Object* object) : m_Handle(object != nullptr ? RuntimeGCHandleNewWeak(object) : kNoGCHandle) {}
    WeakRefBase(const WeakRefBase& other) : WeakRefBase(other.GetObject()) {}
    WeakRefBase& operator=(const WeakRefBase& other)
    {
        if (this != &other)
            Reset(other.GetObject());
        return *this;
    }
    ~WeakRefBase() { Reset(nullptr); }
    void Reset(Object* object)
    {
        if (m_Handle != kNoGCHandle)
            RuntimeGCHandleFree(m_Handle);
        m_Handle = object != nullptr ? RuntimeGCHandleNewWeak(object) : kNoGCHandle;
    }
    Object* GetObject() const { return m_Handle != kNoGCHandle ? RuntimeGCHandleGetTarget(m_Handle) : nullptr; }

private:
    uint32_t m_Handle = kNoGCHandle;
};

template <class T>
class WeakRef : public WeakRefBase
{
public:
    WeakRef() = default;
    WeakRef(T* object) : WeakRefBase(object) {}
    WeakRef(const Ref<T>& object) : WeakRefBase(object.Get()) {}
    // Null once the target is no longer counted.
    T* Get() const { return static_cast<T*>(GetObject()); }
    Ref<T> Lock() const { return Ref<T>(Get()); }
};

// Makes a scripting object with its C++ constructor and queues it (count 0):
// keep it in a Ref or a strong handle past the next safe point.
template <class T, class... Args>
Ref<T> New(Args&&... args)
{
    T* object = new T(static_cast<Args&&>(args)...);
    Adopt(object);
    return Ref<T>(object);
}
} // namespace sys

// Declares a scripting class inside its C++ class body (the class derives
// from sys::Object or a scripting class). The metadata is given once with
// BRUME_SCRIPT_CLASS_IMPL (ScriptBuilder.h) in one source file.
#define BRUME_SCRIPT_CLASS(Type, Base)                                                                                 \
public:                                                                                                                \
    using ScriptBase = Base;                                                                                           \
    static ::sys::ScriptClass* StaticClass();                                                                          \
    ::sys::ScriptClass* GetClass() const override { return StaticClass(); }                                           \
                                                                                                                       \
private:
