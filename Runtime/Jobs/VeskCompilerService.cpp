#include "Runtime/Jobs/VeskCompilerService.h"

#include <xxhash.h>

#include "Runtime/Jobs/JobAbort.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "Runtime/Utilities/LazyStatic.h"

namespace
{
constexpr uint32_t kNameHashSeed = 0x8f37154b;

LazyStatic<VeskCompilerService> g_Service(kMemManager, "Managers", "VeskCompilerService");

void RecordInternalCall(const char* name, const void* function)
{
    VeskCompilerService::Get().SetFunction(name, function);
}
} // namespace

uint32_t VeskCompilerService::NameHash::operator()(const core::string& name) const
{
    return XXH32(name.c_str(), name.size(), kNameHashSeed);
}

VeskCompilerService& VeskCompilerService::Get()
{
    return g_Service.Get();
}

VeskCompilerService::VeskCompilerService() : m_Functions(kMemHashMap)
{
    // Internal calls registered from now on land here too. The observer
    // writes to whichever service exists, so it is added once per process.
    static bool s_ObserverAdded = false;
    if (!s_ObserverAdded)
    {
        s_ObserverAdded = true;
        ScriptingAddInternalCallHook(&RecordInternalCall);
    }
    SetFunction("vesk_abort", reinterpret_cast<const void*>(&JobAbort));
}

void VeskCompilerService::SetFunction(const char* name, const void* function)
{
    m_Functions[core::string(name)] = function;
}

const void* VeskCompilerService::GetFunction(const char* name) const
{
    auto it = m_Functions.find(core::string(name));
    return it != m_Functions.end() ? it->second : nullptr;
}
