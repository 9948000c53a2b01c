#pragma once
// Seam until the scripting bridge lands: registration of internal calls (the
// native implementations of scripting methods) and the observers that see
// every registration first. The bridge replaces this file; until then
// nothing is handed to a scripting runtime.

typedef void (*InternalCallObserver)(const char* name, const void* function);

namespace scripting_internal_calls
{
constexpr int kMaxObservers = 16;

struct Observers
{
    InternalCallObserver list[kMaxObservers];
    int count;
};

inline Observers& GetObservers()
{
    static Observers observers{};
    return observers;
}
} // namespace scripting_internal_calls

// Start-up only (main thread).
inline void AddInternalCallObserver(InternalCallObserver observer)
{
    scripting_internal_calls::Observers& observers = scripting_internal_calls::GetObservers();
    if (observers.count < scripting_internal_calls::kMaxObservers)
        observers.list[observers.count++] = observer;
}

inline void ScriptingRegisterInternalCall(const char* name, const void* function)
{
    const scripting_internal_calls::Observers& observers = scripting_internal_calls::GetObservers();
    for (int i = 0; i < observers.count; ++i)
        observers.list[i](name, function);
}
