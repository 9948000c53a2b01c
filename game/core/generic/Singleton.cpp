#include "game/core/generic/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
void RaiseSingletonReentry(const std::type_info& manager)
{
    int status = 0;
    char* demangled = abi::__cxa_demangle(manager.name(), nullptr, nullptr, &status);
    std::string message = "The constructor of ";
    message += (status == 0 && demangled != nullptr) ? demangled : manager.name();
    message += " reads its own singleton accessor before the instance exists.";
    std::free(demangled);
    sys::RaiseNew("System", "InvalidOperationException", message.c_str());
}

void KeepSingletonAlive(sys::Object* manager)
{
    manager->AddRef();
}
} // namespace game
