#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/SimpleLock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadLocalValue.h"

namespace
{
struct NameProbe
{
    char kernelName[32] = {};
    bool wasMainThread = true;
};

void* ReadOwnName(void* data)
{
    NameProbe* probe = static_cast<NameProbe*>(data);
    pthread_getname_np(pthread_self(), probe->kernelName, sizeof(probe->kernelName));
    probe->wasMainThread = Thread::IsMainThread();
    return reinterpret_cast<void*>(intptr_t(7));
}

TEST(Thread, RunsNamedAndIsJoined)
{
    // Longer than the kernel's 15 bytes: the kernel gets a prefix, the engine
    // keeps the whole name.
    static const char kName[] = "BrumeGfxDeviceWorker";
    Thread thread;
    thread.SetName(kName);
    NameProbe probe;
    thread.Run(&ReadOwnName, &probe);
    thread.WaitForExit();

    EXPECT_FALSE(thread.IsRunning());
    EXPECT_STREQ(probe.kernelName, "BrumeGfxDevice"
                                   "W");
    EXPECT_STREQ(thread.GetName(), kName);
    EXPECT_FALSE(probe.wasMainThread);
    EXPECT_TRUE(Thread::IsMainThread());

    // It can run again after the join.
    thread.Run(&ReadOwnName, &probe);
    thread.WaitForExit();
    EXPECT_FALSE(thread.IsRunning());
}

void* WaitForQuit(void* data)
{
    Thread* self = static_cast<Thread*>(data);
    while (!self->IsQuitSignaled())
        Thread::Sleep(0.0005);
    return nullptr;
}

std::atomic<bool> g_Release{false};
void* WaitForRelease(void*)
{
    while (!g_Release.load())
        Thread::Sleep(0.0005);
    return nullptr;
}

TEST(Thread, WaitForExitSignalsQuitOnlyWhenAsked)
{
    Thread quitter;
    quitter.Run(&WaitForQuit, &quitter);
    quitter.WaitForExit(true);
    EXPECT_TRUE(quitter.IsQuitSignaled());

    Thread waiter;
    g_Release = false;
    waiter.Run(&WaitForRelease, nullptr);
    Thread helper;
    helper.Run(
        [](void*) -> void* {
            Thread::Sleep(0.01);
            g_Release = true;
            return nullptr;
        },
        nullptr);
    waiter.WaitForExit(false);
    EXPECT_FALSE(waiter.IsQuitSignaled());
    EXPECT_TRUE(g_Release.load());
    helper.WaitForExit();
}

std::atomic<bool> g_Started{false};
void* JoinSelf(void* data)
{
    // Wait until Run has returned: the owner still writes the record until then.
    while (!g_Started.load())
        Thread::Sleep(0.0005);
    static_cast<Thread*>(data)->WaitForExit(false);
    return nullptr;
}

TEST(Thread, JoiningItselfLogsTwiceAndReturns)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer's runtime cannot follow a thread that detaches itself";
#endif
    LogCapture capture;
    Thread thread;
    thread.SetName("Selfish");
    g_Started = false;
    thread.Run(&JoinSelf, &thread);
    g_Started = true;
    // The thread cleared its own handle; this join only waits for nothing.
    while (thread.IsRunning())
        Thread::Sleep(0.001);
    Thread::Sleep(0.01);
    ASSERT_EQ(capture.Count(), 2u);
    EXPECT_EQ(capture.Records()[0].message, "***Thread 'Selfish' tried to join itself!***");
    EXPECT_EQ(capture.Records()[1].message.rfind("Error joining threads: ", 0), 0u);
    EXPECT_EQ(capture.Records()[1].type, LogType::Error);
}

TEST(Thread, SleepSplitsIntoWholeSecondsAndMicroseconds)
{
    struct Case
    {
        double seconds;
        int64_t whole;
        int64_t nanoseconds;
    };
    static const Case kCases[] = {
        {1.5, 1, 500000000},
        {0.0, 0, 0},
        {0.000001, 0, 1000},
        {0.0000015, 0, 1000}, // microsecond resolution
        // negative: the whole part goes down, and the platform refuses it
        {-0.5, -1, 500000000},
        {-1.25, -2, 750000000},
        // single precision rounds the whole part up to 64: a second is borrowed
        {63.9999985, 63, 999999000},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.seconds);
        int64_t whole = 99, nanoseconds = 99;
        Thread::SplitSleepDuration(c.seconds, whole, nanoseconds);
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(nanoseconds, c.nanoseconds);
    }
}

TEST(Thread, PriorityMapping)
{
    // Policy minimum 10, maximum 50, default 30.
    struct Case
    {
        ThreadPriority priority;
        int qos;
        int target;
    };
    static const Case kCases[] = {
        {0, 9, 10}, {1, 17, 20}, {2, 21, 30}, {3, 21, 10}, {4, 25, 50}, {5, 33, 50}, {7, 21, 10},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.priority);
        EXPECT_EQ(PlatformThread::QosClassForPriority(c.priority), c.qos);
        EXPECT_EQ(PlatformThread::TargetSchedulingPriority(c.priority, 10, 50, 30), c.target);
    }
    // A clamped request reads back as the maximum and is stored as 4.
    EXPECT_EQ(PlatformThread::PriorityFromScheduling(50, 10, 50, 30, 5), 4);
    EXPECT_EQ(PlatformThread::PriorityFromScheduling(20, 10, 50, 30, 5), 1);
    EXPECT_EQ(PlatformThread::PriorityFromScheduling(33, 10, 50, 30, 5), 5);

    Thread idle;
    idle.SetPriority(4); // not running: only stored
    EXPECT_EQ(idle.GetPriority(), 4);
}

struct Counter
{
    Mutex mutex;
    SimpleLock simpleLock;
    ReadWriteSpinLock spinLock;
    int64_t viaMutex = 0;
    int64_t viaSimpleLock = 0;
    int64_t viaSpinLock = 0;
};

void* CountALot(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    for (int i = 0; i < 20000; ++i)
    {
        {
            // Recursive: the owner may lock again.
            Mutex::AutoLock outer(counter->mutex);
            Mutex::AutoLock inner(counter->mutex);
            ++counter->viaMutex;
        }
        {
            SimpleLock::AutoLock lock(counter->simpleLock);
            ++counter->viaSimpleLock;
        }
        {
            ReadWriteSpinLock::AutoWriteLock lock(counter->spinLock);
            ++counter->viaSpinLock;
        }
    }
    return nullptr;
}

TEST(Locks, ExcludeEachOtherUnderContention)
{
    Counter counter;
    Thread threads[4];
    for (Thread& thread : threads)
        thread.Run(&CountALot, &counter);
    for (Thread& thread : threads)
        thread.WaitForExit();
    EXPECT_EQ(counter.viaMutex, 80000);
    EXPECT_EQ(counter.viaSimpleLock, 80000);
    EXPECT_EQ(counter.viaSpinLock, 80000);
}

struct TryLockProbe
{
    Mutex* mutex;
    int got;
};

TEST(Locks, MutexTryLockAndWaitForUnlock)
{
    Mutex mutex;
    mutex.Lock();
    TryLockProbe probe{&mutex, -1};
    Thread other;
    other.Run(
        [](void* data) -> void* {
            TryLockProbe* p = static_cast<TryLockProbe*>(data);
            p->got = p->mutex->TryLock() ? 1 : 0;
            return nullptr;
        },
        &probe);
    other.WaitForExit();
    EXPECT_EQ(probe.got, 0);
    EXPECT_TRUE(mutex.TryLock()); // recursive for the owner
    mutex.Unlock();
    mutex.Unlock();
    mutex.WaitForUnlock();
}

TEST(ThreadLocalValue, EachThreadHasItsOwnSlot)
{
    static ThreadLocalValue<intptr_t> value;
    value = 5;
    Thread thread;
    static intptr_t seenOnOtherThread = -1;
    thread.Run(
        [](void*) -> void* {
            seenOnOtherThread = value;
            value = 9;
            return nullptr;
        },
        nullptr);
    thread.WaitForExit();
    EXPECT_EQ(seenOnOtherThread, 0);
    EXPECT_EQ(value.Get(), 5);
    value.Recreate();
    EXPECT_EQ(value.Get(), 0);
}
} // namespace
