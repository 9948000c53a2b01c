#pragma once
// What a binding raises for a null argument, as the runtime's
// System.ArgumentNullException; the invocation seam logs it.
#include <stdexcept>
#include <string>

class ScriptingArgumentNullException : public std::invalid_argument
{
public:
    explicit ScriptingArgumentNullException(const char* parameter)
        : std::invalid_argument(std::string("ArgumentNullException: Value cannot be null.\nParameter name: ") + parameter),
          m_Parameter(parameter)
    {
    }
    const char* GetParameterName() const { return m_Parameter; }

private:
    const char* m_Parameter;
};
