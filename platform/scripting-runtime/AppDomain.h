#pragma once
// System.AppDomain as far as the engine uses it: the one domain object and
// its unhandled-exception event, raised for a script exception that escapes
// a thread the runtime runs.
#include "platform/scripting-runtime/Delegate.h"

namespace sys
{
class UnhandledExceptionEventArgs : public Object
{
    BRUME_SCRIPT_CLASS(UnhandledExceptionEventArgs, Object)
public:
    UnhandledExceptionEventArgs() = default;
    UnhandledExceptionEventArgs(Object* exception, bool isTerminating)
        : m_Exception(exception), m_IsTerminating(isTerminating)
    {
    }
    // Any object: what was thrown need not be an exception.
    Object* get_ExceptionObject() const { return m_Exception.Get(); }
    bool get_IsTerminating() const { return m_IsTerminating; }

    Ref<Object> m_Exception;
    bool m_IsTerminating = true;
};

class AppDomain : public Object
{
    BRUME_SCRIPT_CLASS(AppDomain, Object)
public:
    // Made on first use and kept for the process.
    static AppDomain* get_CurrentDomain();

    // Handlers take (sender, UnhandledExceptionEventArgs); safe from any
    // thread.
    void add_UnhandledException(Delegate* handler) { m_UnhandledException.Add(handler); }
    void remove_UnhandledException(Delegate* handler) { m_UnhandledException.Remove(handler); }
    Delegate* UnhandledExceptionHandlers() const { return m_UnhandledException.Get(); }

private:
    EventField m_UnhandledException;
};

// Tells the current domain's handlers, on the calling thread, that
// `exception` escaped; false when nobody listens. What a handler raises is
// dropped: there is nobody left to catch it.
bool RuntimeRaiseUnhandledException(Object* exception);
} // namespace sys
