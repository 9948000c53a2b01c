#include <gtest/gtest.h>

#include <cstring>

#include "Modules/AssetBundle/AssetBundleManifest.h"
#include "Runtime/BaseClasses/tests/ObjectModelTestEnvironment.h"
#include "serialize/tests/SerializeTestUtility.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
AssetBundleManifest* MakeManifest()
{
    AssetBundleManifest* manifest = NewTestObject<AssetBundleManifest>();
    manifest->SetName("Bundles");
    // Keys deliberately out of order: they stay as stored.
    AssetBundleManifest::NamePair second;
    second.first = 5;
    second.second.Create("levels", kMemString);
    AssetBundleManifest::NamePair first;
    first.first = 1;
    first.second.Create("characters", kMemString);
    manifest->AssetBundleNames.push_back(second);
    manifest->AssetBundleNames.push_back(first);
    manifest->AssetBundlesWithVariant.push_back(5);
    AssetBundleManifest::InfoPair info;
    info.first = 5;
    for (int i = 0; i < 4; ++i)
        info.second.AssetBundleHash.u32[i] = 0x01020304u * uint32_t(i + 1);
    info.second.AssetBundleDependencies.push_back(1);
    AssetBundleManifest::InfoPair leaf;
    leaf.first = 1;
    leaf.second.AssetBundleHash.u32[0] = 7;
    manifest->AssetBundleInfos.push_back(info);
    manifest->AssetBundleInfos.push_back(leaf);
    return manifest;
}

void ExpectSameTables(const AssetBundleManifest& a, const AssetBundleManifest& b)
{
    ASSERT_EQ(a.AssetBundleNames.size(), b.AssetBundleNames.size());
    for (size_t i = 0; i < a.AssetBundleNames.size(); ++i)
    {
        EXPECT_EQ(a.AssetBundleNames[i].first, b.AssetBundleNames[i].first);
        EXPECT_STREQ(a.AssetBundleNames[i].second.c_str(), b.AssetBundleNames[i].second.c_str());
    }
    EXPECT_EQ(std::vector<int32_t>(a.AssetBundlesWithVariant.begin(), a.AssetBundlesWithVariant.end()),
              std::vector<int32_t>(b.AssetBundlesWithVariant.begin(), b.AssetBundlesWithVariant.end()));
    ASSERT_EQ(a.AssetBundleInfos.size(), b.AssetBundleInfos.size());
    for (size_t i = 0; i < a.AssetBundleInfos.size(); ++i)
    {
        EXPECT_EQ(a.AssetBundleInfos[i].first, b.AssetBundleInfos[i].first);
        EXPECT_EQ(a.AssetBundleInfos[i].second.AssetBundleHash, b.AssetBundleInfos[i].second.AssetBundleHash);
        EXPECT_EQ(a.AssetBundleInfos[i].second.AssetBundleDependencies.size(), b.AssetBundleInfos[i].second.AssetBundleDependencies.size());
    }
}

TEST(AssetBundleManifest, EmptyManifestWritesThreeZeroCounts)
{
    AssetBundleManifest* manifest = NewTestObject<AssetBundleManifest>();
    manifest->SetName("abc");
    const dynamic_array<uint8_t> bytes = WriteStream(*manifest);
    // Name: length 3, "abc", one byte of padding; then three zero counts.
    const uint8_t expected[] = {3, 0, 0, 0, 'a', 'b', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(bytes.size(), sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(manifest->GetHideFlags(), 61u);
    Object::DestroyAndFree(manifest);
}

TEST(AssetBundleManifest, StreamedAndTypeTreeRoundTrips)
{
    AssetBundleManifest* source = MakeManifest();
    const dynamic_array<uint8_t> bytes = WriteStream(*source);

    AssetBundleManifest* streamed = NewTestObject<AssetBundleManifest>();
    ASSERT_TRUE(ReadStream(*streamed, bytes));
    ExpectSameTables(*source, *streamed);
    EXPECT_STREQ(streamed->GetName(), "Bundles");
    EXPECT_EQ(streamed->AssetBundleNames[0].first, 5); // not sorted again

    TypeTree tree;
    MakeTypeTree(*source, "AssetBundleManifest", tree);
    AssetBundleManifest* tolerant = NewTestObject<AssetBundleManifest>();
    ASSERT_TRUE(SafeRead(*tolerant, "AssetBundleManifest", tree, bytes));
    ExpectSameTables(*source, *tolerant);

    // Big-endian data reads the same.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapDataByteOrder(tree, swapped));
    AssetBundleManifest* bigEndian = NewTestObject<AssetBundleManifest>();
    ASSERT_TRUE(SafeRead(*bigEndian, "AssetBundleManifest", tree, swapped, TransferOptions::SwapEndianness));
    ExpectSameTables(*source, *bigEndian);

    for (AssetBundleManifest* m : {source, streamed, tolerant, bigEndian})
        Object::DestroyAndFree(m);
}

// A manifest stored without its variant set.
template<class Pairs>
struct StoredTable
{
    static const char* GetTypeString() { return "map"; }
    Pairs* pairs;
    template<class T>
    void Transfer(T& t)
    {
        t.TransferSTLStyleArray(*pairs, 0);
    }
};

struct WithoutVariants
{
    static const char* GetTypeString() { return "AssetBundleManifest"; }
    AssetBundleManifest* source;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        core::string name("old");
        transfer.Transfer(name, "m_Name");
        StoredTable<dynamic_array<AssetBundleManifest::NamePair>> names{&source->AssetBundleNames};
        transfer.Transfer(names, "AssetBundleNames");
        StoredTable<dynamic_array<AssetBundleManifest::InfoPair>> infos{&source->AssetBundleInfos};
        transfer.Transfer(infos, "AssetBundleInfos");
    }
};

TEST(AssetBundleManifest, TolerantReadKeepsTablesMissingFromTheData)
{
    AssetBundleManifest* source = MakeManifest();
    WithoutVariants stored{source};
    TypeTree tree;
    MakeTypeTree(stored, "AssetBundleManifest", tree);
    const dynamic_array<uint8_t> bytes = WriteStream(stored);

    AssetBundleManifest* target = NewTestObject<AssetBundleManifest>();
    target->AssetBundlesWithVariant.push_back(99);
    ASSERT_TRUE(SafeRead(*target, "AssetBundleManifest", tree, bytes));
    ASSERT_EQ(target->AssetBundlesWithVariant.size(), 1u);
    EXPECT_EQ(target->AssetBundlesWithVariant[0], 99);
    ASSERT_EQ(target->AssetBundleInfos.size(), 2u);
    EXPECT_EQ(target->AssetBundleInfos[0].second.AssetBundleHash, source->AssetBundleInfos[0].second.AssetBundleHash);
    EXPECT_TRUE(target->AssetBundleInfos[1].second.AssetBundleDependencies.empty());
    EXPECT_STREQ(target->AssetBundleNames[1].second.c_str(), "characters");
    Object::DestroyAndFree(source);
    Object::DestroyAndFree(target);
}

TEST(AssetBundleManifest, TruncatedDataIsRefused)
{
    AssetBundleManifest* source = MakeManifest();
    const dynamic_array<uint8_t> whole = WriteStream(*source);
    for (size_t cut = 4; cut < whole.size(); cut += 7)
    {
        dynamic_array<uint8_t> part;
        part.assign(whole.begin(), whole.begin() + cut);
        AssetBundleManifest* target = NewTestObject<AssetBundleManifest>();
        LogCapture log;
        EXPECT_FALSE(ReadStream(*target, part)) << cut;
        Object::DestroyAndFree(target);
    }
    Object::DestroyAndFree(source);
}
} // namespace
