#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

class Thread;

typedef pthread_t ThreadId;

// 0 to 5; the value picks the quality-of-service class at creation and the
// scheduling priority applied after start (see PlatformThread).
typedef int32_t ThreadPriority;
constexpr ThreadPriority kLowPriority = 0;
constexpr ThreadPriority kBelowNormalPriority = 1;
constexpr ThreadPriority kNormalPriority = 2;
constexpr ThreadPriority kHighPriority = 4;
constexpr ThreadPriority kRealtimePriority = 5;

// The platform part of a Thread.
class PlatformThread
{
public:
    void Create(Thread* thread, uint32_t stackSize, int32_t processor);
    void Join(Thread* thread);
    void ApplyPriority(Thread* thread);
    bool IsCurrentThread() const;

    // Pure pieces of the priority mapping, kept apart so they can be checked
    // without a scheduler that honours them.
    // Quality-of-service class handed to the creation attributes.
    static int QosClassForPriority(ThreadPriority priority);
    // Scheduling priority a ThreadPriority asks for under a policy.
    static int TargetSchedulingPriority(ThreadPriority priority, int minimum, int maximum, int defaultPriority);
    // The ThreadPriority an effective scheduling priority stands for, or
    // `current` when it matches none of them.
    static ThreadPriority PriorityFromScheduling(int effective, int minimum, int maximum, int defaultPriority, ThreadPriority current);

private:
    friend class Thread;
    pthread_t m_Handle{};
    bool m_HasHandle = false;
    int32_t m_DefaultPriority = 0;
    int32_t m_Processor = -1;
};

// A named engine thread. The owner keeps the Thread and its name alive until
// WaitForExit has returned; a Thread may be run again after that.
class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);

    Thread() = default;
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 takes the platform default; processor -1 means any (it is
    // stored only: affinity has no effect here).
    void Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int32_t processor = -1);
    // Joins the thread (signalling quit first when asked and still running).
    void WaitForExit(bool signalQuit = true);
    void SignalQuit();

    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }

    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    // Borrowed; the kernel sees at most 15 bytes of it, the engine all of it.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    void SetTempAllocatorSize(size_t size) { m_TempAllocatorSize = size; }
    size_t GetTempAllocatorSize() const { return m_TempAllocatorSize; }

    static void Sleep(double seconds);
    // Splits a sleep request the way Sleep does: microsecond resolution, a
    // negative request rounds its whole part down (and is then refused).
    static void SplitSleepDuration(double seconds, int64_t& wholeSeconds, int64_t& nanoseconds);

    static ThreadId GetCurrentThreadID();
    static bool IsMainThread();

private:
    friend class PlatformThread;
    static void* ThreadEntry(void* thread);

    PlatformThread m_Thread;
    void* m_UserData = nullptr;
    EntryFunction m_EntryPoint = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    ThreadPriority m_Priority = kNormalPriority;
    size_t m_TempAllocatorSize = 0x10000;
    const char* m_Name = nullptr;
};

// Records the calling thread as the main thread. Runs at static
// initialisation, and again at runtime and engine start-up.
void RecordMainThreadAtStartup();
