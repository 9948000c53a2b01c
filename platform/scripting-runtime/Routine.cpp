#include "platform/scripting-runtime/Routine.h"

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace sys
{
BRUME_SCRIPT_CLASS_IMPL(Enumerator, "mscorlib.dll", "System.Collections", [](ClassBuilder<Enumerator>& c) {
    c.Name("Routine")
        .Flags(kClassSealed)
        .Implements(RuntimeCorlibClass("System.Collections", "IEnumerator"))
        .Implements(RuntimeCorlibClass("System", "IDisposable"))
        .Method("MoveNext", &Enumerator::MoveNext, kMethodVirtual)
        .Method("get_Current", &Enumerator::get_Current, kMethodVirtual)
        .Method("Reset", &Enumerator::Reset, kMethodVirtual)
        .Method("Dispose", &Enumerator::Dispose, kMethodVirtual);
})

Object* BoxInt32(int32_t value)
{
    return Box(value);
}

Routine Routine::promise_type::get_return_object()
{
    enumerator = new Enumerator();
    Adopt(enumerator);
    enumerator->m_Frame = std::coroutine_handle<promise_type>::from_promise(*this);
    enumerator->m_Error = &error;
    enumerator->m_Owner = owner;
    return Routine(enumerator);
}

std::suspend_always Routine::promise_type::Yield(Object* value)
{
    enumerator->m_Current = value;
    return {};
}

Enumerator::~Enumerator()
{
    if (m_Frame)
        m_Frame.destroy();
}

bool Enumerator::MoveNext()
{
    if (m_Finished || !m_Frame)
        return false;
    Ref<Enumerator> self(this); // the body may drop the last reference
    m_Frame.resume();
    if (m_Frame.done())
    {
        m_Finished = true;
        m_Current = nullptr;
        if (*m_Error)
        {
            std::exception_ptr error = *m_Error;
            *m_Error = nullptr;
            std::rethrow_exception(error);
        }
        return false;
    }
    return true;
}

void Enumerator::Reset()
{
    RaiseNew("System", "NotSupportedException", "A routine cannot be reset.");
}

void Enumerator::Dispose()
{
    m_Finished = true;
    m_Current = nullptr;
    if (m_Frame)
    {
        std::coroutine_handle<> frame = m_Frame;
        m_Frame = nullptr;
        frame.destroy();
    }
}
} // namespace sys
