#pragma once
// Bundles made in the tests: a serialized file with a stored AssetBundle
// object (laid out as the running class) and StoredAsset objects, packed
// into an archive with the project's writers.
#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/File/Archive/ArchiveStorageWriter.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Utilities/CRC32.h"
#include "serialize/tests/SerializedFileTestUtility.h"

struct StoredAssetInfo
{
    static const char* GetTypeString() { return "AssetInfo"; }
    int32_t preloadIndex = 0;
    int32_t preloadSize = 0;
    FileRef asset;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(preloadIndex);
        TRANSFER(preloadSize);
        TRANSFER(asset);
    }
};

template<class First, class Second>
struct StoredPair
{
    static const char* GetTypeString() { return "pair"; }
    First first;
    Second second;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(first);
        TRANSFER(second);
    }
};

template<class Pair>
struct StoredMapOf
{
    static const char* GetTypeString() { return "map"; }
    dynamic_array<Pair> pairs;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, 0);
    }
};

// The stored layout of AssetBundle (version 3), references as files keep them.
struct StoredBundleFields
{
    static const char* GetTypeString() { return "AssetBundle"; }
    core::string m_Name;
    dynamic_array<FileRef> m_PreloadTable;
    StoredMapOf<StoredPair<core::string, StoredAssetInfo>> m_Container;
    StoredAssetInfo m_MainAsset;
    uint32_t m_RuntimeCompatibility = 1;
    core::string m_AssetBundleName;
    dynamic_array<core::string> m_Dependencies;
    bool m_IsStreamedSceneAssetBundle = false;
    int32_t m_ExplicitDataLayout = 0;
    int32_t m_PathFlags = 7;
    StoredMapOf<StoredPair<core::string, core::string>> m_SceneHashes;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        TRANSFER(m_Name);
        TRANSFER(m_PreloadTable);
        TRANSFER(m_Container);
        TRANSFER(m_MainAsset);
        TRANSFER(m_RuntimeCompatibility);
        TRANSFER(m_AssetBundleName);
        TRANSFER(m_Dependencies);
        TRANSFER(m_IsStreamedSceneAssetBundle);
        transfer.Align();
        TRANSFER(m_ExplicitDataLayout);
        TRANSFER(m_PathFlags);
        TRANSFER(m_SceneHashes);
    }
};

inline std::string FreshArchivePath()
{
    static std::atomic<int> counter{0};
    return "mem:/bundle-fixtures/" + std::to_string(counter++);
}

// Packs named files into an archive ("BrumeFS", block table after the
// header); empty bytes when writing fails.
inline dynamic_array<uint8_t> PackArchive(const std::vector<std::pair<std::string, dynamic_array<uint8_t>>>& files,
                                          const std::vector<uint32_t>& flags, uint32_t codec = 0, uint32_t blockSize = 4096)
{
    CreateDirectoryRecursive("mem:/bundle-fixtures");
    const std::string path = FreshArchivePath();
    dynamic_array<uint8_t> out;
    {
        ArchiveStorageWriter writer;
        if (!writer.Create(path.c_str(), true) || !writer.BeginBlock(false, codec, 1, blockSize))
            return out;
        uint64_t offset = 0;
        for (size_t i = 0; i < files.size(); ++i)
        {
            const dynamic_array<uint8_t>& bytes = files[i].second;
            if (!writer.AddData(bytes.data(), bytes.size()) || !writer.AddNode(files[i].first.c_str(), flags[i], offset, bytes.size()))
                return out;
            offset += bytes.size();
        }
        uint32_t crc = 0;
        if (!writer.Finish(&crc))
            return out;
    }
    core::string bytes;
    if (ReadAllBytes(path.c_str(), bytes))
        out.assign(reinterpret_cast<const uint8_t*>(bytes.c_str()), reinterpret_cast<const uint8_t*>(bytes.c_str()) + bytes.size());
    DeleteFileOrDirectory(path.c_str(), false);
    return out;
}

// One bundle: its AssetBundle object at local id 1 (unless left out), the
// StoredAsset objects added, and the main serialized file named `cab`.
class BundleBuilder
{
public:
    explicit BundleBuilder(const char* name, const char* cab = nullptr) : m_Cab(cab != nullptr ? cab : std::string("CAB-") + name)
    {
        fields.m_Name = name;
        fields.m_AssetBundleName = name;
    }

    // A StoredAsset "name" at localId, linking to `link`.
    BundleBuilder& Asset(int64_t localId, const char* name, FileRef link = FileRef())
    {
        AssetFields<FileRef> data = MakeAssetData(name, int32_t(localId), link);
        AddStoredData(writer, localId, kStoredAssetClassId, "StoredAsset", data);
        return *this;
    }
    // A container entry whose preload range is the next objects of the table.
    BundleBuilder& Entry(const char* path, int64_t localId, std::vector<FileRef> preload)
    {
        StoredPair<core::string, StoredAssetInfo> pair;
        pair.first = path;
        pair.second.preloadIndex = int32_t(fields.m_PreloadTable.size());
        pair.second.preloadSize = int32_t(preload.size());
        pair.second.asset = FileRef{0, localId};
        for (const FileRef& ref : preload)
            fields.m_PreloadTable.push_back(ref);
        fields.m_Container.pairs.push_back(pair);
        return *this;
    }
    BundleBuilder& Dependency(const char* bundleName, const char* cab)
    {
        fields.m_Dependencies.emplace_back(bundleName);
        writer.AddExternal((std::string("archive:/") + cab + "/" + cab).c_str());
        return *this;
    }
    BundleBuilder& File(const char* node, dynamic_array<uint8_t> bytes, uint32_t flags)
    {
        m_Extra.emplace_back(node, std::move(bytes));
        m_ExtraFlags.push_back(flags);
        return *this;
    }

    dynamic_array<uint8_t> SerializedFile()
    {
        if (withBundleObject)
        {
            std::stable_sort(fields.m_Container.pairs.begin(), fields.m_Container.pairs.end(),
                             [](const auto& a, const auto& b) { return std::string(a.first.c_str()) < std::string(b.first.c_str()); });
            AddStoredData(writer, 1, 142, "AssetBundle", fields);
        }
        dynamic_array<uint8_t> bytes;
        writer.Write(bytes);
        return bytes;
    }
    dynamic_array<uint8_t> Build(uint32_t codec = 0)
    {
        std::vector<std::pair<std::string, dynamic_array<uint8_t>>> files;
        std::vector<uint32_t> flags;
        files.emplace_back(m_Cab, SerializedFile());
        flags.push_back(4);
        for (size_t i = 0; i < m_Extra.size(); ++i)
        {
            files.push_back(m_Extra[i]);
            flags.push_back(m_ExtraFlags[i]);
        }
        return PackArchive(files, flags, codec);
    }
    // The CRC-32 of the uncompressed data of a bundle made by Build.
    static uint32_t DataCrc(const dynamic_array<uint8_t>& serialized) { return ComputeCRC32(serialized.data(), serialized.size()); }

    StoredBundleFields fields;
    SerializedFileWriter writer;
    bool withBundleObject = true;

private:
    std::string m_Cab;
    std::vector<std::pair<std::string, dynamic_array<uint8_t>>> m_Extra;
    std::vector<uint32_t> m_ExtraFlags;
};
