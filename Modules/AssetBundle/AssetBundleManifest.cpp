#include "Modules/AssetBundle/AssetBundleManifest.h"

#include <cstring>
#include <type_traits>

#include "Runtime/Containers/basic_string.h"
#include "serialize/TransferKinds.h"

BRUME_IMPLEMENT_MODULE_OBJECT_CLASS(AssetBundleManifest, &NamedObject::s_TypeRecord, "AssetBundleManifest", "", "AssetBundle", 290, false, nullptr,
                             nullptr, nullptr)

namespace
{
constexpr uint32_t kHideFlagsOfManifests = 61;

// A Hash128 as its sixteen bytes "bytes[0]" ... "bytes[15]".
struct StoredHash
{
    static const char* GetTypeString() { return "Hash128"; }
    uint8_t bytes[16] = {};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]",  "bytes[3]",  "bytes[4]",  "bytes[5]",
                                               "bytes[6]", "bytes[7]", "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(bytes[i], kNames[i]);
    }
};

template<class Element, const char* (*TypeName)()>
struct StoredArray
{
    static const char* GetTypeString() { return TypeName(); }
    dynamic_array<Element> elements{kMemTempAlloc};
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(elements, 0);
    }
};
const char* StoredMapName()
{
    return "map";
}
const char* StoredSetName()
{
    return "set";
}

// Reads or writes one table through its stored form; a table that a
// tolerant read does not find keeps what it holds.
template<class TransferFunction, class Element, const char* (*TypeName)()>
void TransferTable(TransferFunction& transfer, dynamic_array<Element>& table, const char* name)
{
    StoredArray<Element, TypeName> stored;
    stored.elements.swap(table);
    transfer.Transfer(stored, name);
    stored.elements.swap(table);
}
} // namespace

template<class TransferFunction>
void AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    StoredHash hash;
    static_assert(sizeof(hash.bytes) == sizeof(AssetBundleHash), "16 bytes");
    std::memcpy(hash.bytes, &AssetBundleHash, sizeof(hash.bytes));
    transfer.Transfer(hash, "AssetBundleHash");
    if constexpr (TransferFunction::IsReading())
        std::memcpy(&AssetBundleHash, hash.bytes, sizeof(hash.bytes));
    TransferTable<TransferFunction, int32_t, StoredSetName>(transfer, AssetBundleDependencies, "AssetBundleDependencies");
}

template<class TransferFunction>
void AssetBundleManifest::InfoPair::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    TRANSFER(second);
}
INSTANTIATE_TRANSFER(AssetBundleManifest::InfoPair)

template<class TransferFunction>
void AssetBundleManifest::NamePair::Transfer(TransferFunction& transfer)
{
    TRANSFER(first);
    core::string name(second.c_str(), kMemTempAlloc);
    transfer.Transfer(name, "second");
    if constexpr (TransferFunction::IsReading())
        second.Create(name.c_str(), kMemString);
}
INSTANTIATE_TRANSFER(AssetBundleManifest::NamePair)

AssetBundleManifest::AssetBundleManifest(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), AssetBundleInfos(label), AssetBundleNames(label), AssetBundlesWithVariant(label)
{
    SetHideFlags(kHideFlagsOfManifests);
}

template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    // The tables hold no object references.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        TransferTable<TransferFunction, NamePair, StoredMapName>(transfer, AssetBundleNames, "AssetBundleNames");
        TransferTable<TransferFunction, int32_t, StoredSetName>(transfer, AssetBundlesWithVariant, "AssetBundlesWithVariant");
        TransferTable<TransferFunction, InfoPair, StoredMapName>(transfer, AssetBundleInfos, "AssetBundleInfos");
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest)
