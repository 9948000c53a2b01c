#pragma once
// Reader/writer lock that sleeps instead of spinning. One 64-bit status word
// holds the readers holding the lock (bits 0-20), the readers waiting for it
// (bits 21-41) and the writers holding or waiting for it (bits 42-63); every
// change is one atomic update. A counted writer makes arriving readers wait,
// and the readers that waited meanwhile are let in together when it leaves,
// so neither side starves the other.

#include <atomic>
#include <cstdint>

#include "Runtime/Threads/PlatformSemaphore.h"

class ReadWriteLock
{
public:
    ReadWriteLock()
    {
        m_ReadSemaphore.Create();
        m_WriteSemaphore.Create();
    }
    ~ReadWriteLock()
    {
        m_ReadSemaphore.Destroy();
        m_WriteSemaphore.Destroy();
    }
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock()
    {
        uint64_t old = m_Status.load(std::memory_order_relaxed);
        uint64_t next;
        do
        {
            next = Writers(old) == 0 ? old + kOneReader : old + kOneWaitingReader;
        } while (!m_Status.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));
        if (Writers(old) != 0)
            m_ReadSemaphore.Wait(); // the writer's unlock made this reader a holder
    }

    void ReadUnlock()
    {
        // Acquire as well: the last reader out hands every reader's accesses
        // on to the writer it wakes, not only its own.
        const uint64_t old = m_Status.fetch_sub(kOneReader, std::memory_order_acq_rel);
        if (Readers(old) == 1 && Writers(old) != 0)
            m_WriteSemaphore.Signal();
    }

    void WriteLock()
    {
        const uint64_t old = m_Status.fetch_add(kOneWriter, std::memory_order_acquire);
        if (Readers(old) != 0 || Writers(old) != 0)
            m_WriteSemaphore.Wait();
    }

    void WriteUnlock()
    {
        uint64_t old = m_Status.load(std::memory_order_relaxed);
        uint64_t next;
        uint64_t waiting;
        do
        {
            waiting = WaitingReaders(old);
            next = old - kOneWriter;
            if (waiting != 0)
                next = (next & ~(kFieldMask | (kFieldMask << kWaitingShift))) | waiting;
        } while (!m_Status.compare_exchange_weak(old, next, std::memory_order_acq_rel, std::memory_order_relaxed));
        if (waiting != 0)
        {
            for (uint64_t i = 0; i < waiting; ++i)
                m_ReadSemaphore.Signal();
        }
        else if (Writers(next) != 0)
        {
            m_WriteSemaphore.Signal();
        }
    }

    // The status word, for diagnostics and tests.
    uint64_t GetStatus() const { return m_Status.load(std::memory_order_acquire); }
    static uint64_t Readers(uint64_t status) { return status & kFieldMask; }
    static uint64_t WaitingReaders(uint64_t status) { return (status >> kWaitingShift) & kFieldMask; }
    static uint64_t Writers(uint64_t status) { return status >> kWriterShift; }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }
        AutoReadLock(const AutoReadLock&) = delete;
        AutoReadLock& operator=(const AutoReadLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }
        AutoWriteLock(const AutoWriteLock&) = delete;
        AutoWriteLock& operator=(const AutoWriteLock&) = delete;

    private:
        ReadWriteLock& m_Lock;
    };

private:
    static constexpr uint64_t kFieldMask = (uint64_t(1) << 21) - 1;
    static constexpr int kWaitingShift = 21;
    static constexpr int kWriterShift = 42;
    static constexpr uint64_t kOneReader = 1;
    static constexpr uint64_t kOneWaitingReader = uint64_t(1) << kWaitingShift;
    static constexpr uint64_t kOneWriter = uint64_t(1) << kWriterShift;

    std::atomic<uint64_t> m_Status{0};
    PlatformSemaphore m_ReadSemaphore;
    PlatformSemaphore m_WriteSemaphore;
};
