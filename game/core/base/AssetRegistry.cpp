#include "game/core/base/AssetRegistry.h"

#include <cctype>

#include "game/core/generic/List.h"
#include "platform/scripting-runtime/ScriptCorlib.h"

namespace game
{
namespace
{
const AssetBootSettings* g_BootSettings = nullptr;
}

void AssetRegistry::SetBootSettings(const AssetBootSettings* settings)
{
    g_BootSettings = settings;
}

int32_t AssetRegistry::GetLoadMode()
{
    if (g_BootSettings == nullptr)
        RaiseNullReference();
    return g_BootSettings->loadMode;
}

core::string AssetRegistry::NormalisePath(const char* path)
{
    if (path == nullptr)
        RaiseNullReference();
    core::string normal;
    for (const char* c = path; *c != '\0'; ++c)
        normal += *c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return normal;
}

bool AssetRegistry::Register(const char* path, BrumeEngine::Object* object)
{
    return m_Objects.insert(NormalisePath(path), sys::Ref<BrumeEngine::Object>(object)).second;
}

BrumeEngine::Object* AssetRegistry::Find(const char* path) const
{
    auto it = m_Objects.find(NormalisePath(path));
    return it != m_Objects.end() ? it->second.Get() : nullptr;
}
} // namespace game
