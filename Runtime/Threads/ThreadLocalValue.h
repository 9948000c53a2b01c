#pragma once

#include <pthread.h>

// A per-thread pointer-sized slot over a platform thread key. Every
// thread starts with null. Recreate drops the values of all threads.
class PlatformThreadLocalValue
{
public:
    PlatformThreadLocalValue() { pthread_key_create(&m_Key, nullptr); }
    ~PlatformThreadLocalValue() { pthread_key_delete(m_Key); }
    PlatformThreadLocalValue(const PlatformThreadLocalValue&) = delete;
    PlatformThreadLocalValue& operator=(const PlatformThreadLocalValue&) = delete;

    void* GetValue() const { return pthread_getspecific(m_Key); }
    void SetValue(void* value) { pthread_setspecific(m_Key, value); }

    void Recreate()
    {
        pthread_key_delete(m_Key);
        pthread_key_create(&m_Key, nullptr);
    }

private:
    pthread_key_t m_Key;
};

// Typed view of a thread-local slot; T is a pointer or an integer no wider
// than a pointer.
template <class T>
class ThreadLocalValue
{
    static_assert(sizeof(T) <= sizeof(void*), "a thread-local value holds one pointer-sized word");

public:
    T Get() const { return (T)(__UINTPTR_TYPE__)m_Value.GetValue(); }
    void Set(T value) { m_Value.SetValue((void*)(__UINTPTR_TYPE__)value); }
    void Recreate() { m_Value.Recreate(); }

    operator T() const { return Get(); }
    ThreadLocalValue& operator=(T value)
    {
        Set(value);
        return *this;
    }

private:
    PlatformThreadLocalValue m_Value;
};
