#pragma once
// The game's typed asset loads go through the resource cache's loader. Only
// the forwarding the generic code needs so far; the loader loads from the
// built-in resources until bundles are wired in.
#include "Runtime/Containers/basic_string.h"
#include "game/core/generic/List.h"
#include "game/core/generic/Singleton.h"
#include "scripting-api/Core/Resources.h"

namespace game
{
class AssetLoader : public sys::Object
{
public:
    template <class T>
    sys::Array* LoadAll(sys::String* path)
    {
        return BrumeEngine::Resources::LoadAll<T>(path);
    }
    template <class T>
    T* Load(sys::String* path)
    {
        return BrumeEngine::Resources::Load<T>(path);
    }
};

class ResourceCache : public Singleton<ResourceCache>
{
public:
    ResourceCache() : m_Loader(sys::New<AssetLoader>()) {}

    AssetLoader* get_Loader() const { return m_Loader.Get(); }
    void set_Loader(AssetLoader* loader) { m_Loader = loader; }

    // A cache without a loader raises NullReferenceException.
    template <class T>
    sys::Array* LoadAllAssets(sys::String* path)
    {
        return m_Loader->template LoadAll<T>(path);
    }
    template <class T>
    T* LoadFromLoader(sys::String* path)
    {
        return m_Loader->template Load<T>(path);
    }

    // The master-data text tables (resource kind 5), found by name as
    // "<folder>/<name>.txt" through the engine's file systems; a name that
    // would leave the folder is refused. False when there is no such table.
    void set_MasterDataFolder(const char* folder);
    const core::string& get_MasterDataFolder() const { return m_MasterDataFolder; }
    bool LoadTableBytes(const char* name, core::string& bytes) const;

private:
    sys::Ref<AssetLoader> m_Loader;
    core::string m_MasterDataFolder;
};
} // namespace game
