#include "game/core/base/AssetBundleTable.h"

#include <cctype>

#include "scripting-api/AssetBundle/AssetBundle.h"

namespace game
{
AssetBundleTable::AssetBundleTable(ResourceCache* owner) : m_Owner(owner) {}
AssetBundleTable::~AssetBundleTable() = default;

core::string AssetBundleTable::LowerCase(const char* text)
{
    core::string lower;
    for (const char* c = text != nullptr ? text : ""; *c != '\0'; ++c)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return lower;
}

bool AssetBundleTable::Add(const char* name, BrumeEngine::AssetBundle* bundle)
{
    if (name == nullptr || bundle == nullptr)
        return false;
    return m_Bundles.insert(LowerCase(name), sys::Ref<BrumeEngine::AssetBundle>(bundle)).second;
}

BrumeEngine::AssetBundle* AssetBundleTable::Find(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    auto it = m_Bundles.find(LowerCase(name));
    return it != m_Bundles.end() ? it->second.Get() : nullptr;
}
} // namespace game
