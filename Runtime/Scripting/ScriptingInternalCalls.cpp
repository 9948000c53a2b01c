#include "Runtime/Scripting/ScriptingInternalCalls.h"

#include <cstdlib>

#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace
{
// Grows by doubling from 1; never shrinks while the engine runs.
struct HookList
{
    InternalCallHook* hooks = nullptr;
    int count = 0;
    int capacity = 0;
};
HookList g_Hooks;

void ReleaseHooks(void*)
{
    std::free(g_Hooks.hooks);
    g_Hooks = HookList();
}

RuntimeInitCallbacks::StaticRegistration g_HookCleanup(nullptr, &ReleaseHooks, 1);
} // namespace

void ScriptingAddInternalCallHook(InternalCallHook hook)
{
    if (g_Hooks.count == g_Hooks.capacity)
    {
        const int capacity = g_Hooks.capacity == 0 ? 1 : g_Hooks.capacity * 2;
        void* grown = std::realloc(g_Hooks.hooks, sizeof(InternalCallHook) * static_cast<size_t>(capacity));
        if (grown == nullptr)
            return;
        g_Hooks.hooks = static_cast<InternalCallHook*>(grown);
        g_Hooks.capacity = capacity;
    }
    g_Hooks.hooks[g_Hooks.count++] = hook;
}

void ScriptingRegisterInternalCall(const char* name, const void* function)
{
    for (int i = 0; i < g_Hooks.count; ++i)
        g_Hooks.hooks[i](name, function);
    sys::RuntimeAddInternalCall(name, function);
}

const void* ScriptingResolveInternalCall(const char* name)
{
    return sys::RuntimeResolveInternalCall(name);
}
