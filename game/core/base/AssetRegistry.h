#pragma once
// The resource cache's registry of loaded objects by normalised path, and
// the typed lookups over it; what game data needs of resource loading.
#include <cstdint>

#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/hash_map.h"
#include "platform/scripting-runtime/ScriptRuntime.h"
#include "scripting-api/Core/Object.h"
#include "scripting-api/Core/Resources.h"

namespace game
{
// The boot settings' asset load mode: 0 loads directly, 1 reads the registry.
struct AssetBootSettings
{
    int32_t loadMode = 0;
};

class AssetRegistry
{
public:
    // The owner is borrowed (the cache that keeps the registry).
    explicit AssetRegistry(sys::Object* owner = nullptr) : m_Owner(owner) {}

    sys::Object* get_Owner() const { return m_Owner; }
    // Adds the object under the normalised path unless the path is taken.
    bool Register(const char* path, BrumeEngine::Object* object);
    // Null when the path is not registered.
    BrumeEngine::Object* Find(const char* path) const;

    // Borrowed; null until the boot settings are read.
    static void SetBootSettings(const AssetBootSettings* settings);
    // NullReferenceException without boot settings.
    static int32_t GetLoadMode();
    // Backslashes become slashes, then lower case.
    static core::string NormalisePath(const char* path);

    // Mode 0 loads the path directly, mode 1 takes the registered object when
    // it is a T (a null path raises NullReferenceException there); any other
    // mode gives null.
    template <class T>
    T* Get(const char* path) const
    {
        switch (GetLoadMode())
        {
            case 0:
                return LoadDirect<T>(path);
            case 1:
                return static_cast<T*>(sys::RuntimeIsInstance(Find(path), T::StaticClass()));
            default:
                return nullptr;
        }
    }
    template <class T>
    static T* LoadDirect(const char* path)
    {
        return BrumeEngine::Resources::Load<T>(path != nullptr ? sys::String::NewUTF8(path) : nullptr);
    }

private:
    sys::Object* m_Owner;
    core::hash_map<core::string, sys::Ref<BrumeEngine::Object>> m_Objects;
};
} // namespace game
