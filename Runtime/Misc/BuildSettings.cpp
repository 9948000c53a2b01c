#include "Runtime/Misc/BuildSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/EngineVersion.h"
#include "serialize/MathSerializeTraits.h"
#include "serialize/TransferHash128.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(BuildSettings, &GlobalGameManager::s_TypeRecord, "BuildSettings", "", 141, false, nullptr, nullptr, nullptr)

namespace
{
const char kOldestReadableVersion[] = "5.0.0a1";
const char kSceneExtension[] = ".brume";

// A "map" node: a 32-bit count, then the pairs. Fields are values (readers
// make default ones to describe them), so the pairs are swapped in and out.
template<class Pair>
struct StoredMap
{
    static const char* GetTypeString() { return "map"; }
    dynamic_array<Pair> pairs;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, 0);
    }
};

template<class Pair, class TransferFunction>
void TransferMap(dynamic_array<Pair>& pairs, const char* name, TransferFunction& transfer)
{
    StoredMap<Pair> map;
    map.pairs.swap(pairs);
    transfer.Transfer(map, name);
    map.pairs.swap(pairs);
}

// Persistent ids and class ids are one numbering here; -1 is no type.
const TypeRecord* TypeOfStoredId(int32_t id)
{
    TypeRegistry* registry = id != -1 ? TypeRegistry::Get() : nullptr;
    return registry != nullptr ? registry->FindByClassId(id) : nullptr;
}

void CheckVersionOrExit(const core::string& version)
{
    if (!EngineVersion::Less(EngineVersion::Parse(version.c_str()), EngineVersion::Parse(kOldestReadableVersion)))
        return;
    LOG_ERROR("Incompatible build settings.");
    std::exit(1);
}

uint64_t Half(const Hash128& hash, int half)
{
    uint64_t value;
    std::memcpy(&value, &hash.u32[half * 2], sizeof(value));
    return value;
}

bool KeyLess(const BuildSettingsScriptHash& a, const BuildSettingsScriptHash& b)
{
    const uint64_t a0 = Half(a.key, 0), b0 = Half(b.key, 0);
    return a0 != b0 ? a0 < b0 : Half(a.key, 1) < Half(b.key, 1);
}

bool TypeLess(const BuildSettingsClassHash& a, const BuildSettingsClassHash& b)
{
    return std::less<const TypeRecord*>()(a.type, b.type);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const char* a, size_t aLength, const char* b, size_t bLength)
{
    if (aLength != bLength)
        return false;
    for (size_t i = 0; i < aLength; ++i)
        if (Lower(a[i]) != Lower(b[i]))
            return false;
    return true;
}

bool EndsWithIgnoringCase(const core::string& text, const char* suffix)
{
    const size_t length = std::strlen(suffix);
    return text.size() >= length && EqualsIgnoringCase(text.c_str() + text.size() - length, length, suffix, length);
}

// "Assets" followed by '/' or by nothing, a trailing '/' ignored.
bool IsInAssetsFolder(const char* path, size_t length)
{
    if (length > 0 && path[length - 1] == '/')
        --length;
    return length >= 6 && EqualsIgnoringCase(path, 6, "Assets", 6) && (length == 6 || path[6] == '/');
}

// Where the extension of the path's last component starts (its length when
// there is none).
size_t ExtensionStart(const char* path, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        if (path[i - 1] == '/')
            break;
        if (path[i - 1] == '.')
            return i - 1;
    }
    return length;
}
}

template<class TransferFunction>
void BuildSettingsClassHash::Transfer(TransferFunction& transfer)
{
    int32_t id = type != nullptr ? type->classID : -1;
    transfer.TransferWithTypeString(id, "first", "Type*");
    TransferHash(hash, "second", transfer);
    if constexpr (TransferFunction::IsReading())
        type = TypeOfStoredId(id);
}

template<class TransferFunction>
void BuildSettingsScriptHash::Transfer(TransferFunction& transfer)
{
    TransferHash(key, "first", transfer);
    TransferHash(value, "second", transfer);
}

BuildSettings::BuildSettings(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), scenes(label), preloadedPlugins(label), enabledVRDevices(label), buildTags(label),
      m_Version("1.6.0", label), runtimeClassHashes(label), scriptHashes(label), m_GraphicsAPIs(label), levelNames(label)
{
}

template<class TransferFunction>
void BuildSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        transfer.SetVersion(2);
        TRANSFER(scenes);
        TRANSFER(preloadedPlugins);
        TRANSFER(enabledVRDevices);
        TRANSFER(buildTags);
        TRANSFER(buildGUID);
        TRANSFER(hasShadows);
        TRANSFER(hasSoftShadows);
        TRANSFER(hasLocalLightShadows);
        TRANSFER(enableDynamicBatching);
        TRANSFER(isDebugBuild);
        TRANSFER(usesOnMouseEvents);
        TRANSFER(hasClusterRendering);
        transfer.Align();
        TRANSFER(m_Version);
        if constexpr (TransferFunction::IsReading())
            CheckVersionOrExit(m_Version);
        TransferMap(runtimeClassHashes, "runtimeClassHashes", transfer);
        TransferMap(scriptHashes, "scriptHashes", transfer);
        TRANSFER(m_GraphicsAPIs);
        if constexpr (TransferFunction::IsReading())
        {
            // Bisected by the lookups, whatever order the file kept.
            std::sort(runtimeClassHashes.begin(), runtimeClassHashes.end(), &TypeLess);
            std::sort(scriptHashes.begin(), scriptHashes.end(), &KeyLess);
        }
    }
}

IMPLEMENT_OBJECT_SERIALIZE(BuildSettings)

void BuildSettings::AfterLoad(AfterLoadMode)
{
    RebuildLevelNames();
}

void BuildSettings::RebuildLevelNames()
{
    levelNames.clear();
    levelNames.reserve(scenes.size());
    char name[32];
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        std::snprintf(name, sizeof(name), "level%d", int(i));
        levelNames.emplace_back(name, GetMemoryLabel());
    }
}

core::string BuildSettings::GetScenePath(int32_t buildIndex) const
{
    if (buildIndex < 0 || size_t(buildIndex) >= scenes.size())
        return core::string();
    return scenes[size_t(buildIndex)];
}

int32_t BuildSettings::FindSceneBuildIndex(const char* name) const
{
    const size_t nameLength = std::strlen(name);
    if (std::strchr(name, '/') == nullptr)
    {
        for (size_t i = 0; i < scenes.size(); ++i)
        {
            const char* path = scenes[i].c_str();
            const char* slash = std::strrchr(path, '/');
            const char* file = slash != nullptr ? slash + 1 : path;
            const size_t fileLength = scenes[i].size() - size_t(file - path);
            if (EqualsIgnoringCase(file, ExtensionStart(file, fileLength), name, nameLength))
                return int32_t(i);
        }
        return -1;
    }
    for (size_t i = 0; i < scenes.size(); ++i)
        if (EqualsIgnoringCase(scenes[i].c_str(), scenes[i].size(), name, nameLength))
            return int32_t(i);
    for (size_t i = 0; i < scenes.size(); ++i)
    {
        const char* path = scenes[i].c_str();
        size_t length = ExtensionStart(path, scenes[i].size());
        if (IsInAssetsFolder(path, scenes[i].size()) && length >= 7)
        {
            path += 7;
            length -= 7;
        }
        if (EqualsIgnoringCase(path, length, name, nameLength))
            return int32_t(i);
    }
    return -1;
}

core::string BuildSettings::MakeFullScenePath(const char* name)
{
    core::string path(kMemString);
    if (!IsInAssetsFolder(name, std::strlen(name)))
        path = "Assets/";
    path += name;
    if (!EndsWithIgnoringCase(path, kSceneExtension))
        path += kSceneExtension;
    return path;
}

Hash128 BuildSettings::FindRuntimeClassHash(const TypeRecord* type) const
{
    BuildSettingsClassHash probe;
    probe.type = type;
    auto found = std::lower_bound(runtimeClassHashes.begin(), runtimeClassHashes.end(), probe, &TypeLess);
    return found != runtimeClassHashes.end() && found->type == type ? found->hash : Hash128();
}

Hash128 BuildSettings::FindScriptHash(const Hash128& scriptKey) const
{
    BuildSettingsScriptHash probe;
    probe.key = scriptKey;
    auto found = std::lower_bound(scriptHashes.begin(), scriptHashes.end(), probe, &KeyLess);
    return found != scriptHashes.end() && found->key == scriptKey ? found->value : Hash128();
}

BuildSettings* GetBuildSettings()
{
    return static_cast<BuildSettings*>(GameManagerTable::GetByIndex(kBuildSettingsSlot));
}
