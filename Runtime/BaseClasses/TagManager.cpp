#include "Runtime/BaseClasses/TagManager.h"

#include <cstdio>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_OBJECT_CLASS(TagManager, &GlobalGameManager::s_TypeRecord, "TagManager", "", 78, false, nullptr, nullptr, nullptr)

namespace
{
const core::string& EmptyName()
{
    static const core::string empty(kMemString);
    return empty;
}
}

template<class TransferFunction>
void SortingLayerEntry::Transfer(TransferFunction& transfer)
{
    TRANSFER(name);
    TRANSFER(uniqueID);
}
INSTANTIATE_TRANSFER(SortingLayerEntry)

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(kMemDynamicArray), m_DefaultSortingLayer(0)
{
    ResetToDefaults();
}

TagManager::~TagManager() = default;

void TagManager::ResetToDefaults()
{
    m_TagByName.clear();
    m_TagByNumber.clear();
    m_LayerByName.clear();
    for (core::string& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
    SortingLayerEntry& fallback = m_SortingLayers.emplace_back();
    fallback.name = "Default";
    m_DefaultSortingLayer = 0;

    RegisterDefaultTag(0, "Untagged");
    RegisterDefaultTag(1, "Respawn");
    RegisterDefaultTag(2, "Finish");
    RegisterDefaultTag(3, "EditorOnly");
    RegisterDefaultTag(5, "MainCamera");
    RegisterDefaultTag(7, "GameController");
    RegisterDefaultTag(6, "Player");

    RegisterDefaultLayer(0, "Default");
    RegisterDefaultLayer(1, "TransparentFX");
    RegisterDefaultLayer(2, "Ignore Raycast");
    RegisterDefaultLayer(4, "Water");
    RegisterDefaultLayer(5, "UI");
}

void TagManager::RegisterDefaultTag(uint32_t number, const char* name)
{
    if (!m_TagByName.emplace(core::string(name), number).second && name[0] != '\0')
        LOG_WITH_MODE(LogMode::kLog, GetInstanceID(), "Default GameObject Tag: %s already registered", name);
    if (!m_TagByNumber.emplace(number, core::string(name)).second)
        LOG_WITH_MODE(LogMode::kLog, GetInstanceID(), "Default GameObject Tag for name: %s already registered", name);
}

void TagManager::RegisterDefaultLayer(uint32_t number, const char* name)
{
    if (number >= static_cast<uint32_t>(kLayerCount))
        return;
    if (!m_LayerByName.emplace(core::string(name), number).second && name[0] != '\0')
        LOG_WITH_MODE(LogMode::kLog, GetInstanceID(), "Default GameObject BitMask: %s already registered", name);
    if (!m_LayerNames[number].empty())
        LOG_WITH_MODE(LogMode::kLog, GetInstanceID(), "Default GameObject BitMask for name: %s already registered", name);
    else
        m_LayerNames[number] = name;
}

const core::string& TagManager::LayerToString(int32_t number) const
{
    // Negative numbers take the same path: they would read before the array.
    if (number < 0 || number >= kLayerCount)
    {
        LOG_ERROR("Layer index out of bounds");
        return EmptyName();
    }
    return m_LayerNames[number];
}

uint32_t TagManager::GetSortingLayerUniqueIDFromValue(int32_t value) const
{
    // In 64 bits: value + index must not wrap into the list's range.
    const int64_t at = static_cast<int64_t>(value) + m_DefaultSortingLayer;
    if (at < 0 || at >= static_cast<int64_t>(m_SortingLayers.size()))
        return 0;
    return m_SortingLayers[static_cast<size_t>(at)].uniqueID;
}

uint32_t TagManager::GetSortingLayerUniqueIDFromName(const char* name) const
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.name == name)
            return entry.uniqueID;
    return 0;
}

bool TagManager::IsValidSortingLayerID(uint32_t id) const
{
    if (id == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == id)
            return true;
    return false;
}

void TagManager::EnsureDefaultSortingLayer()
{
    for (const SortingLayerEntry& entry : m_SortingLayers)
        if (entry.uniqueID == 0)
            return;
    SortingLayerEntry fallback;
    fallback.name = "Default";
    m_SortingLayers.insert(m_SortingLayers.begin(), fallback);
    m_DefaultSortingLayer = 0;
}

void TagManager::RefreshDefaultSortingLayer()
{
    m_DefaultSortingLayer = 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == 0)
        {
            m_DefaultSortingLayer = static_cast<int32_t>(i);
            return;
        }
}

int32_t TagManager::TagNumberOf(const char* name) const
{
    auto it = m_TagByName.find(core::string(name));
    return it != m_TagByName.end() ? static_cast<int32_t>(it->second) : -1;
}

core::string TagManager::TagNameOf(uint32_t number) const
{
    auto it = m_TagByNumber.find(number);
    return it != m_TagByNumber.end() ? it->second : core::string();
}

template<class TransferFunction>
void TagManager::TransferLayers(TransferFunction& transfer)
{
    constexpr bool kTolerant = requires { transfer.DidReadLastField(); };
    if constexpr (kTolerant)
    {
        if (transfer.IsStoredVersion(1))
        {
            // One field per layer; the built-in ones are read and ignored.
            for (int i = 0; i < kLayerCount; ++i)
            {
                char fieldName[64];
                std::snprintf(fieldName, sizeof(fieldName), i < kFirstUserLayer ? "Builtin Layer %d" : "User Layer %d", i);
                core::string name(m_LayerNames[i], kMemString);
                transfer.Transfer(name, fieldName);
                if (i >= kFirstUserLayer && transfer.DidReadLastField())
                    RegisterDefaultLayer(static_cast<uint32_t>(i), name.c_str());
            }
            return;
        }
    }
    dynamic_array<core::string> layers(kMemTempAlloc);
    layers.resize(kLayerCount);
    for (int i = 0; i < kLayerCount; ++i)
        layers[i] = m_LayerNames[i];
    transfer.Transfer(layers, "layers");
    if constexpr (TransferFunction::IsReading())
    {
        if constexpr (kTolerant)
            if (!transfer.DidReadLastField())
                return;
        const size_t count = layers.size() < size_t(kLayerCount) ? layers.size() : size_t(kLayerCount);
        for (size_t i = kFirstUserLayer; i < count; ++i)
            RegisterDefaultLayer(static_cast<uint32_t>(i), layers[i].c_str());
    }
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(2);
    constexpr bool kTolerant = requires { transfer.DidReadLastField(); };
    if constexpr (TransferFunction::IsReading())
        ResetToDefaults();

    dynamic_array<core::string> tags(kMemTempAlloc);
    if constexpr (TransferFunction::IsWriting())
    {
        const bool skipEmpty = transfer.HasOption(TransferOptions::PersistentReferences);
        for (auto it = m_TagByNumber.lower_bound(kFirstUserTag); it != m_TagByNumber.end() && it->first <= kLastUserTag; ++it)
            if (!skipEmpty || !it->second.empty())
                tags.push_back(it->second);
    }
    transfer.Transfer(tags, "tags");
    if constexpr (TransferFunction::IsReading())
    {
        bool present = true;
        if constexpr (kTolerant)
            present = transfer.DidReadLastField();
        if (present)
            for (size_t i = 0; i < tags.size(); ++i)
                RegisterDefaultTag(kFirstUserTag + static_cast<uint32_t>(i), tags[i].c_str());
    }

    TransferLayers(transfer);
    transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    if constexpr (TransferFunction::IsReading())
    {
        EnsureDefaultSortingLayer();
        RefreshDefaultSortingLayer();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(TagManager)

TagManager* GetTagManager()
{
    return static_cast<TagManager*>(GameManagerTable::GetByIndex(kTagManagerSlot));
}

int32_t StringToLayer(const char* name)
{
    const TagManager* manager = GetTagManager();
    if (manager == nullptr || name == nullptr)
        return -1;
    auto it = manager->m_LayerByName.find(core::string(name));
    return it != manager->m_LayerByName.end() ? static_cast<int32_t>(it->second) : -1;
}

int32_t GetSortingLayerValueFromUniqueID(uint32_t id)
{
    const TagManager* manager = GetTagManager();
    if (id == 0 || manager == nullptr)
        return 0;
    for (size_t i = 0; i < manager->m_SortingLayers.size(); ++i)
        if (manager->m_SortingLayers[i].uniqueID == id)
            return static_cast<int32_t>(static_cast<int64_t>(i) - manager->m_DefaultSortingLayer);
    return 0;
}
