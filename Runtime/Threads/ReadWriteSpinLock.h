#pragma once

#include <atomic>
#include <cstdint>

// One 64-bit word: readers holding the lock in the low bits, the writer in
// the top bit. Waiters yield the processor instead of sleeping, so this is
// for short critical sections only.
class ReadWriteSpinLock
{
public:
    void WriteLock()
    {
        uint64_t expected = 0;
        while (!m_State.compare_exchange_weak(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed))
        {
            expected = 0;
            Yield();
        }
    }

    bool TryWriteLock()
    {
        uint64_t expected = 0;
        return m_State.compare_exchange_strong(expected, kWriter, std::memory_order_acquire, std::memory_order_relaxed);
    }

    void WriteUnlock() { m_State.store(0, std::memory_order_release); }

    void ReadLock()
    {
        uint64_t current = m_State.load(std::memory_order_relaxed);
        for (;;)
        {
            if ((current & kWriter) == 0 &&
                m_State.compare_exchange_weak(current, current + 1, std::memory_order_acquire, std::memory_order_relaxed))
                return;
            if (current & kWriter)
            {
                Yield();
                current = m_State.load(std::memory_order_relaxed);
            }
        }
    }

    void ReadUnlock() { m_State.fetch_sub(1, std::memory_order_release); }

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteSpinLock& m_Lock;
    };

private:
    static void Yield();

    static constexpr uint64_t kWriter = uint64_t(1) << 63;
    std::atomic<uint64_t> m_State{0};
};
