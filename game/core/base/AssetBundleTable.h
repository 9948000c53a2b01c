#pragma once
// The resource cache's loaded asset bundles by name. Names are kept in lower
// case: bundle names derived from asset paths are lower-cased, list names may
// not be.
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/hash_map.h"
#include "platform/scripting-runtime/ScriptRuntime.h"

namespace BrumeEngine
{
class AssetBundle;
}

namespace game
{
class ResourceCache;

class AssetBundleTable
{
public:
    // The owner is borrowed (the cache that keeps the table).
    explicit AssetBundleTable(ResourceCache* owner = nullptr);
    ~AssetBundleTable();
    AssetBundleTable(const AssetBundleTable&) = delete;
    AssetBundleTable& operator=(const AssetBundleTable&) = delete;

    ResourceCache* get_Owner() const { return m_Owner; }
    // Keeps the first bundle added under a name; false when the name is
    // taken or the name or bundle is null.
    bool Add(const char* name, BrumeEngine::AssetBundle* bundle);
    bool Contains(const char* name) const { return Find(name) != nullptr; }
    // Null when no bundle of that name is loaded.
    BrumeEngine::AssetBundle* Find(const char* name) const;
    int32_t Count() const { return static_cast<int32_t>(m_Bundles.size()); }

    static core::string LowerCase(const char* text);

private:
    ResourceCache* m_Owner;
    core::hash_map<core::string, sys::Ref<BrumeEngine::AssetBundle>> m_Bundles;
};
} // namespace game
