#pragma once

// The module callback lists: each engine module puts one hook into the
// initialise and cleanup lists when it registers, and the engine fires them
// around start-up and shutdown.

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/FixedCallbackList.h"

struct GlobalCallbackLists
{
    GlobalCallbackLists();

    // Invoked with a null argument right after module start-up.
    FixedCallbackList<void*> moduleInitialize;
    // One hook per module; nothing invokes it.
    FixedCallbackList<void*> moduleRegistered;
    // Invoked with a null argument by the engine clean-up.
    FixedCallbackList<void*> moduleCleanup;
    // Invoked once, at the end of module start-up, with the record.
    FixedCallbackList<GlobalCallbackLists*> modulesInitialized;
    // One descriptor per module, appended by its registration (borrowed).
    dynamic_array<const void*> moduleRecords;
    bool startupDone = false;

    // Created on first use; safe from any thread.
    static GlobalCallbackLists& Get();
};

// A module's registration function: appends the module's descriptor, then
// its hooks to moduleRegistered, moduleInitialize and moduleCleanup.
typedef void (*ModuleRegistrationFunction)(GlobalCallbackLists& lists);

// Declared as a static object by each module's unit; links the function into
// the list module start-up runs.
class ModuleRegistration
{
public:
    explicit ModuleRegistration(ModuleRegistrationFunction function);
    ModuleRegistration(const ModuleRegistration&) = delete;
    ModuleRegistration& operator=(const ModuleRegistration&) = delete;

private:
    friend void RunModuleStartupOnce(GlobalCallbackLists& lists);
    ModuleRegistrationFunction m_Function;
    ModuleRegistration* m_Next = nullptr;
};

// Registers the core module and every module, runs the start-up callbacks
// and fires modulesInitialized; later calls do nothing.
void RunModuleStartupOnce(GlobalCallbackLists& lists);
