#pragma once
// Listener actions: scripting delegates whose entries take the arguments of
// the event that holds them (none to four).
#include <type_traits>

#include "platform/scripting-runtime/Delegate.h"

namespace BrumeEngine
{
using ListenerAction = sys::Delegate;
using ListenerAction1 = sys::Delegate;
using ListenerAction2 = sys::Delegate;
using ListenerAction3 = sys::Delegate;
using ListenerAction4 = sys::Delegate;

// What the runtime's calls take for one argument: the object itself for
// references, the value's address otherwise.
template <class T>
void* ListenerArgument(T& value)
{
    if constexpr (std::is_pointer_v<T>)
        return const_cast<void*>(static_cast<const void*>(value));
    else
        return static_cast<void*>(&value);
}

// Calls every entry with the arguments; an exception of an entry is raised.
template <class... Args>
void InvokeListener(sys::Delegate* listener, Args... args)
{
    void* arguments[sizeof...(Args) + 1] = {ListenerArgument(args)...};
    sys::Object* exception = nullptr;
    listener->Invoke(arguments, &exception);
    if (exception != nullptr)
        sys::Raise(exception);
}
} // namespace BrumeEngine
