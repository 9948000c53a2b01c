#pragma once
// The tag manager (manager-table slot 2): the project's tag names, the names
// of the 32 layers and the sorting layers with their unique identifiers.
// Game objects store tag and layer numbers; renderers store sorting-layer
// unique identifiers. Sorting-layer values are positions relative to the
// default layer (identifier 0): negative before it, positive after it.
#include <cstdint>
#include <map>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "serialize/TransferUtility.h"

struct SortingLayerEntry
{
    DECLARE_SERIALIZE(SortingLayerEntry)
    core::string name;
    uint32_t uniqueID = 0;
    uint8_t locked = 0; // kept at 0, never serialized
};

class TagManager : public GlobalGameManager
{
public:
    static constexpr uint32_t kFirstUserTag = 20000;
    static constexpr uint32_t kLastUserTag = 30000;
    static constexpr int kLayerCount = 32;
    static constexpr int kFirstUserLayer = 8;

    explicit TagManager(MemLabelId label, ObjectCreationMode mode);
    ~TagManager() override;

    // Built-in tags and layers and the one "Default" sorting layer.
    void ResetToDefaults() override;
    bool ExcludedFromReferenceWalk() const override { return true; }

    // The first registration of a name or number stays; a repeat is logged.
    void RegisterDefaultTag(uint32_t number, const char* name);
    void RegisterDefaultLayer(uint32_t number, const char* name);
    // Empty (and logged) outside 0-31.
    const core::string& LayerToString(int32_t number) const;
    // 0 when value + default index is outside the list.
    uint32_t GetSortingLayerUniqueIDFromValue(int32_t value) const;
    // 0 for an empty or unknown name.
    uint32_t GetSortingLayerUniqueIDFromName(const char* name) const;
    bool IsValidSortingLayerID(uint32_t id) const;
    // Inserts "Default" (identifier 0) at the front when no entry has 0.
    void EnsureDefaultSortingLayer();

    int32_t GetDefaultSortingLayerIndex() const { return m_DefaultSortingLayer; }
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    // Tag numbers by name and names by number (-1 / empty when absent).
    int32_t TagNumberOf(const char* name) const;
    core::string TagNameOf(uint32_t number) const;

    // "tags" (the user tags), "layers" (32 names), "m_SortingLayers"; version
    // 2, version 1 stored each layer as "Builtin Layer %d" / "User Layer %d".
    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS

private:
    friend int32_t StringToLayer(const char* name);
    friend int32_t GetSortingLayerValueFromUniqueID(uint32_t id);

    template<class TransferFunction>
    void TransferLayers(TransferFunction& transfer);
    void RefreshDefaultSortingLayer();

    std::map<core::string, uint32_t> m_TagByName;
    std::map<uint32_t, core::string> m_TagByNumber;
    std::map<core::string, uint32_t> m_LayerByName;
    core::string m_LayerNames[kLayerCount];
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayer;
};

// The manager in table slot 2 (null before the settings load).
TagManager* GetTagManager();
// The layer number of a name, -1 when absent (or without a tag manager).
int32_t StringToLayer(const char* name);
// The position of the first entry with that identifier minus the default
// index; 0 for id 0 and for an unknown id.
int32_t GetSortingLayerValueFromUniqueID(uint32_t id);
