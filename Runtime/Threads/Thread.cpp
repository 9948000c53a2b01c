#include "Runtime/Threads/Thread.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>
#include <time.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The thread that loads the program; start-up records it again.
pthread_t g_MainThread = pthread_self();

// The quality-of-service attribute call exists on some platforms only; it is
// looked up once and replaced by a no-op where it is missing (as on Linux).
typedef int (*SetQosClassFunction)(pthread_attr_t*, int, int);

int NoQosClass(pthread_attr_t*, int, int)
{
    return 0;
}

SetQosClassFunction GetSetQosClass()
{
    static SetQosClassFunction function = [] {
        void* symbol = dlsym(RTLD_DEFAULT, "pthread_attr_set_qos_class_np");
        return symbol != nullptr ? reinterpret_cast<SetQosClassFunction>(symbol) : &NoQosClass;
    }();
    return function;
}

// Linux takes at most 15 bytes of name; the engine keeps the full one.
void SetCurrentThreadName(const char* name)
{
    char truncated[16];
    strncpy(truncated, name, sizeof(truncated) - 1);
    truncated[sizeof(truncated) - 1] = '\0';
    pthread_setname_np(pthread_self(), truncated);
}
} // namespace

void RecordMainThreadAtStartup()
{
    g_MainThread = pthread_self();
}

int PlatformThread::QosClassForPriority(ThreadPriority priority)
{
    // The platform's class constants: background, utility, default (twice),
    // user-initiated, user-interactive.
    static const int kQos[6] = {9, 17, 21, 21, 25, 33};
    return priority >= 0 && priority <= 5 ? kQos[priority] : 21;
}

int PlatformThread::TargetSchedulingPriority(ThreadPriority priority, int minimum, int maximum, int defaultPriority)
{
    switch (priority)
    {
        case 0: return minimum;
        case 1: return minimum + (defaultPriority - minimum) / 2;
        case 2: return defaultPriority;
        case 4:
        case 5: return maximum;
        default: return minimum;
    }
}

ThreadPriority PlatformThread::PriorityFromScheduling(int effective, int minimum, int maximum, int defaultPriority,
                                                      ThreadPriority current)
{
    if (effective == minimum)
        return 0;
    if (effective == minimum + (defaultPriority - minimum) / 2)
        return 1;
    if (effective == defaultPriority)
        return 2;
    if (effective == maximum)
        return 4;
    return current;
}

void PlatformThread::Create(Thread* thread, uint32_t stackSize, int32_t processor)
{
    m_Processor = processor;
    m_DefaultPriority = 0;

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0)
        pthread_attr_setstacksize(&attributes, stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize);
    else
        GetSetQosClass()(&attributes, QosClassForPriority(thread->m_Priority), 0);

    // Set before the thread starts: the thread may join itself at once.
    m_HasHandle = true;
    const int result = pthread_create(&m_Handle, &attributes, &Thread::ThreadEntry, thread);
    pthread_attr_destroy(&attributes);
    if (result != 0)
    {
        // Nothing runs: report it and leave the Thread joinable as a no-op.
        m_HasHandle = false;
        thread->m_Running.store(false, std::memory_order_seq_cst);
        LOG_ERROR("Could not create thread '%s': %d", thread->m_Name != nullptr ? thread->m_Name : "", result);
        return;
    }

    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Handle, &policy, &parameters) == 0)
        m_DefaultPriority = parameters.sched_priority;

    if (thread->m_Priority != kNormalPriority)
        ApplyPriority(thread);
}

void PlatformThread::ApplyPriority(Thread* thread)
{
    if (!m_HasHandle)
        return;
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Handle, &policy, &parameters) != 0)
        return;
    const int minimum = sched_get_priority_min(policy);
    const int maximum = sched_get_priority_max(policy);
    const int target = TargetSchedulingPriority(thread->m_Priority, minimum, maximum, m_DefaultPriority);
    if (target == parameters.sched_priority)
        return;

    parameters.sched_priority = target;
    pthread_setschedparam(m_Handle, policy, &parameters);
    if (pthread_getschedparam(m_Handle, &policy, &parameters) != 0)
        return;
    if (parameters.sched_priority != target)
        thread->m_Priority =
            PriorityFromScheduling(parameters.sched_priority, minimum, maximum, m_DefaultPriority, thread->m_Priority);
}

bool PlatformThread::IsCurrentThread() const
{
    return m_HasHandle && pthread_equal(m_Handle, pthread_self());
}

void PlatformThread::Join(Thread* thread)
{
    if (IsCurrentThread())
        LOG_ERROR("***Thread '%s' tried to join itself!***", thread->m_Name != nullptr ? thread->m_Name : "");
    if (m_HasHandle)
    {
        const int result = pthread_join(m_Handle, nullptr);
        if (result != 0)
        {
            LOG_ERROR("Error joining threads: %d", result);
            // The handle is dropped below; detach so the finished thread's
            // resources are still reclaimed.
            pthread_detach(m_Handle);
        }
        m_HasHandle = false;
        m_Handle = pthread_t();
    }
}

void Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int32_t processor)
{
    m_QuitRequested.store(false, std::memory_order_seq_cst);
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running.store(true, std::memory_order_seq_cst);
    m_Thread.Create(this, stackSize, processor);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (IsRunning() && signalQuit)
        SignalQuit();
    m_Thread.Join(this);
    m_Running.store(false, std::memory_order_seq_cst);
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (priority == m_Priority)
        return;
    m_Priority = priority;
    if (IsRunning())
        m_Thread.ApplyPriority(this);
}

void* Thread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    // The thread's own temporary allocator, before anything can allocate.
    MemoryManager::ThreadInitialize(thread->m_TempAllocatorSize);
    if (thread->m_Name != nullptr)
        SetCurrentThreadName(thread->m_Name);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    thread->m_Running.store(false, std::memory_order_seq_cst);
    MemoryManager::ThreadCleanup();
    return result;
}

void Thread::SplitSleepDuration(double seconds, int64_t& wholeSeconds, int64_t& nanoseconds)
{
    const float s = float(seconds);
    // Out-of-range requests would make the conversions below undefined.
    if (!(s > -1e15f && s < 1e15f))
    {
        wholeSeconds = s > 0 ? int64_t(1e15) : -1;
        nanoseconds = 0;
        return;
    }
    wholeSeconds = s >= 0 ? int64_t(s) : int64_t(s - 0.99999994f);
    nanoseconds = int64_t((seconds - double(wholeSeconds)) * 1000000.0) * 1000;
    // Single precision may round the whole part past the request (63.9999985
    // becomes 64): the platform refuses a nanosecond count outside one
    // second, so whole seconds are carried back instead of skipping the sleep.
    constexpr int64_t kPerSecond = 1000000000;
    const int64_t carry = nanoseconds / kPerSecond - (nanoseconds % kPerSecond < 0 ? 1 : 0);
    wholeSeconds += carry;
    nanoseconds -= carry * kPerSecond;
}

void Thread::Sleep(double seconds)
{
    int64_t wholeSeconds = 0;
    int64_t nanoseconds = 0;
    SplitSleepDuration(seconds, wholeSeconds, nanoseconds);
    // A negative whole part is refused by the platform: no sleep. An
    // interrupted sleep is not resumed.
    timespec request;
    request.tv_sec = time_t(wholeSeconds);
    request.tv_nsec = long(nanoseconds);
    nanosleep(&request, nullptr);
}

ThreadId Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::IsMainThread()
{
    return pthread_equal(pthread_self(), g_MainThread) != 0;
}
