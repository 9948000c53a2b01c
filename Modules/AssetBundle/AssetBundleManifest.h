#pragma once
// The asset a build writes beside a set of bundles: every bundle's name by
// index, the indexes of bundles with variants, and per bundle its content
// hash and the indexes of the bundles it depends on. The tables keep the
// order they were stored in.
#include <cstdint>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Utilities/Hash128.h"
#include "serialize/SharedNameString.h"

struct AssetBundleInfo
{
    static const char* GetTypeString() { return "AssetBundleInfo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    Hash128 AssetBundleHash;
    dynamic_array<int32_t> AssetBundleDependencies;
};

class AssetBundleManifest : public NamedObject
{
public:
    // Stored "pair"s of the two maps.
    struct InfoPair
    {
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        int32_t first = 0;
        AssetBundleInfo second;
    };
    struct NamePair
    {
        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
        int32_t first = 0;
        SharedNameString second;
    };

    explicit AssetBundleManifest(MemLabelId label, ObjectCreationMode mode);

    dynamic_array<InfoPair> AssetBundleInfos;
    dynamic_array<NamePair> AssetBundleNames;
    dynamic_array<int32_t> AssetBundlesWithVariant;

    DECLARE_OBJECT_SERIALIZE()
    BRUME_DECLARE_OBJECT_CLASS
};
