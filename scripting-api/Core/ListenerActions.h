#pragma once
// Listener callables of one and two arguments: scripting delegates whose
// entries take the arguments of the event that holds them. (Generic
// listener calls over them come with the engine events.)
#include "platform/scripting-runtime/Delegate.h"

namespace BrumeEngine
{
using ListenerAction1 = sys::Delegate;
using ListenerAction2 = sys::Delegate;

// Calls every entry with the arguments (value types by address, as the
// runtime passes them); an exception of an entry is raised.
template <class... Args>
void InvokeListener(sys::Delegate* listener, Args... args)
{
    void* arguments[sizeof...(Args) + 1] = {static_cast<void*>(&args)...};
    sys::Object* exception = nullptr;
    listener->Invoke(arguments, &exception);
    if (exception != nullptr)
        sys::Raise(exception);
}
} // namespace BrumeEngine
