#include "Runtime/Utilities/GlobalCallbackLists.h"

#include <atomic>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/LazyStatic.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
constexpr MemLabelId kRecordLabel = kMemManager;

std::atomic<GlobalCallbackLists*> g_Record{nullptr};

// Registration functions in the order their units were initialised.
ModuleRegistration* g_FirstRegistration = nullptr;
ModuleRegistration* g_LastRegistration = nullptr;

void FreeRecord(void*)
{
    GlobalCallbackLists* record = g_Record.exchange(nullptr, std::memory_order_acq_rel);
    if (record == nullptr)
        return;
    record->~GlobalCallbackLists();
    BRUME_FREE(kRecordLabel, record);
}

RuntimeInitCallbacks::StaticRegistration g_RecordCleanup(nullptr, FreeRecord, 0);

// The core module has no work of its own in its hooks.
const char kCoreModuleDescriptor[] = "Core";
void CoreModuleHook(void*)
{
}
} // namespace

GlobalCallbackLists::GlobalCallbackLists() : moduleRecords(kRecordLabel)
{
}

GlobalCallbackLists& GlobalCallbackLists::Get()
{
    GlobalCallbackLists* record = g_Record.load(std::memory_order_acquire);
    if (record != nullptr)
        return *record;
    ReadWriteSpinLock::AutoWriteLock lock(LazyStaticCreationLock());
    record = g_Record.load(std::memory_order_acquire);
    if (record == nullptr)
    {
        record = new (BRUME_MALLOC_ALIGNED(kRecordLabel, sizeof(GlobalCallbackLists), 16)) GlobalCallbackLists();
        g_Record.store(record, std::memory_order_release);
    }
    return *record;
}

ModuleRegistration::ModuleRegistration(ModuleRegistrationFunction function) : m_Function(function)
{
    if (g_LastRegistration != nullptr)
        g_LastRegistration->m_Next = this;
    else
        g_FirstRegistration = this;
    g_LastRegistration = this;
}

void RunModuleStartupOnce(GlobalCallbackLists& lists)
{
    if (lists.startupDone)
        return;

    lists.moduleRecords.push_back(kCoreModuleDescriptor);
    lists.moduleRegistered.Register(&CoreModuleHook);
    lists.moduleInitialize.Register(&CoreModuleHook);
    lists.moduleCleanup.Register(&CoreModuleHook);

    for (ModuleRegistration* registration = g_FirstRegistration; registration != nullptr;
         registration = registration->m_Next)
        registration->m_Function(lists);

    RuntimeInitCallbacks::RunInit();
    lists.modulesInitialized.Invoke(&lists);
    lists.startupDone = true;
}
