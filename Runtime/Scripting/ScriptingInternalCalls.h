#pragma once
// Registration of internal calls (the native implementations of scripting
// methods, "Namespace.Class::method", nested classes joined with '/'), and
// the hooks that see every registration before the runtime does.

typedef void (*InternalCallHook)(const char* name, const void* function);

// Hooks run in the order added and see only later registrations. Start-up,
// main thread.
void ScriptingAddInternalCallHook(InternalCallHook hook);
// Runs the hooks, then hands (name, function) to the runtime's table; a name
// registered again keeps the last function.
void ScriptingRegisterInternalCall(const char* name, const void* function);
// The function registered for a call name, with or without its argument list
// ("BrumeEngine.Component::get_gameObject()"); null when unknown.
const void* ScriptingResolveInternalCall(const char* name);

// Registers every internal call of the engine's bindings, in their list's
// order (the scripting runtime's start runs it first).
void RegisterAllInternalCalls();
