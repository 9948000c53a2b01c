#pragma once
// Assertions on raised scripting exceptions.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Scripting/Scripting.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace scriptapitests
{
struct Raised
{
    std::string className;
    std::string message;
    std::string parameter;
};

// What `body` raised; an empty class name when it raised nothing.
template <class Body>
Raised RaisedBy(Body&& body)
{
    try
    {
        body();
    }
    catch (const sys::ScriptException& e)
    {
        Raised raised;
        raised.className = e.Get()->GetClass()->name;
        sys::Exception* exception = static_cast<sys::Exception*>(e.Get());
        raised.message = ScriptingStringToCore(exception->m_Message.Get()).c_str();
        if (e.Get()->IsInstanceOf(sys::ArgumentException::StaticClass()))
            raised.parameter =
                ScriptingStringToCore(static_cast<sys::ArgumentException*>(e.Get())->m_ParamName.Get()).c_str();
        return raised;
    }
    return Raised();
}

inline std::string Text(sys::String* s)
{
    return s != nullptr ? std::string(ScriptingStringToCore(s).c_str()) : std::string("<null>");
}
} // namespace scriptapitests
