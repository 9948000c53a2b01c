#pragma once
// What the build contains and how it was made: the ordered scene list (a
// scene's position is its build index), preloaded plug-ins, XR devices, build
// tags and GUID, rendering feature switches, the version that wrote it, the
// type and script hashes asset bundles are checked against, and the graphics
// APIs. Loaded with the global managers; read-only at run time.
#include <cstdint>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

// One stored "pair": an engine class and the hash of its serialized layout.
struct BuildSettingsClassHash
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    const TypeRecord* type = nullptr;
    Hash128 hash;
};

// One stored "pair": a script's hash and the hash of its serialized layout.
struct BuildSettingsScriptHash
{
    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    Hash128 key;
    Hash128 value;
};

class BuildSettings : public GlobalGameManager
{
public:
    explicit BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // Empty for an index outside the scene list.
    core::string GetScenePath(int32_t buildIndex) const;
    // A bare name matches a scene's file name without extension; a path
    // matches the stored path, else its short form (no extension, no leading
    // "Assets/"). ASCII case is ignored. -1 when none does.
    int32_t FindSceneBuildIndex(const char* nameOrPath) const;
    // "Assets/" in front unless the name lies in the Assets folder, ".brume"
    // at the end unless it is there.
    static core::string MakeFullScenePath(const char* name);
    // All zero when the class or script has no stored hash.
    Hash128 FindRuntimeClassHash(const TypeRecord* type) const;
    Hash128 FindScriptHash(const Hash128& scriptKey) const;

    // "level0", "level1", ...: one per scene, rebuilt after each load.
    void AfterLoad(AfterLoadMode mode) override;
    void RebuildLevelNames();

    dynamic_array<core::string> scenes;
    dynamic_array<core::string> preloadedPlugins;
    dynamic_array<core::string> enabledVRDevices;
    dynamic_array<core::string> buildTags;
    GUID buildGUID;
    bool hasShadows = true;
    bool hasSoftShadows = true;
    bool hasLocalLightShadows = true;
    bool enableDynamicBatching = true;
    bool isDebugBuild = true;
    bool usesOnMouseEvents = true;
    bool hasClusterRendering = false;
    core::string m_Version;
    // Sorted by type record after every read.
    dynamic_array<BuildSettingsClassHash> runtimeClassHashes;
    // Sorted by key (first 64-bit half, then second) after every read.
    dynamic_array<BuildSettingsScriptHash> scriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;
    // Not stored.
    dynamic_array<core::string> levelNames;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};

// The manager in the table's build-settings slot; null before the global
// managers are loaded.
BuildSettings* GetBuildSettings();
