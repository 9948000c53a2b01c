#include "Runtime/Jobs/JobAbort.h"

#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Logging/LogSystem.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ThreadLocalValue.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
struct AbortSlots
{
    jmp_buf contexts[kJobAbortSlotCount];
    int32_t next[kJobAbortSlotCount]; // free-list links, -1 ends the list
    int32_t freeHead = 0;
    Mutex mutex;

    AbortSlots()
    {
        for (int32_t i = 0; i < kJobAbortSlotCount; ++i)
            next[i] = i + 1 < kJobAbortSlotCount ? i + 1 : -1;
    }
};
AbortSlots g_AbortSlots;

// Slot index + 1 of the calling thread; 0 for none.
ThreadLocalValue<intptr_t> g_ThreadSlot;

void RecreateSlotKey(void*)
{
    g_ThreadSlot.Recreate();
}
RuntimeInitCallbacks::StaticRegistration g_SlotKeyRegistration(&RecreateSlotKey, nullptr, -1000000);

// "printed as given" (0x400000), no stack trace (0x40000), exception
// (0x20000), and 0x100.
constexpr uint32_t kJobAbortLogMode = 0x460100;
} // namespace

int JobAbortAcquireSlot()
{
    if (g_ThreadSlot.Get() != 0)
        return int(g_ThreadSlot.Get() - 1);
    Mutex::AutoLock lock(g_AbortSlots.mutex);
    const int32_t slot = g_AbortSlots.freeHead;
    if (slot < 0)
        return -1;
    g_AbortSlots.freeHead = g_AbortSlots.next[slot];
    g_ThreadSlot.Set(slot + 1);
    return slot;
}

void JobAbortReleaseSlot()
{
    const intptr_t slot = g_ThreadSlot.Get() - 1;
    if (slot < 0)
        return;
    g_ThreadSlot.Set(0);
    Mutex::AutoLock lock(g_AbortSlots.mutex);
    g_AbortSlots.next[slot] = g_AbortSlots.freeHead;
    g_AbortSlots.freeHead = int32_t(slot);
}

jmp_buf* JobAbortGetContext()
{
    const intptr_t slot = g_ThreadSlot.Get() - 1;
    return slot >= 0 ? &g_AbortSlots.contexts[slot] : nullptr;
}

void JobAbort(const char* exceptionType, const char* message)
{
    {
        // Scoped: the message must be released before the jump, which runs
        // no destructors.
        const core::string text = FormatString(
            "%s: %s\nThis Exception was thrown from a job compiled with Kestrix, which has limited exception support. "
            "Turn off kestrix (Jobs -> Enable Kestrix Compiler) to inspect full exceptions & stacktraces.",
            exceptionType, message);
        LogString(text, 0, "", -1, kJobAbortLogMode, 0);
    }
    if (jmp_buf* context = JobAbortGetContext())
        longjmp(*context, 1);
}
