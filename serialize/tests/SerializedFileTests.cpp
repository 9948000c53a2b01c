// Serialized files: golden files built byte by byte here (every layout
// difference between versions, both byte orders), malformed variants of
// them, and files from the project's writer read back in every version.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "Runtime/Logging/LogCapture.h"
#include "serialize/ClassIdRemap.h"
#include "serialize/CommonStrings.h"
#include "serialize/TransferOptions.h"
#include "serialize/tests/SerializedFileTestUtility.h"
#include "serialize/tests/TransferTestClasses.h"

namespace
{
// ---------------------------------------------------------------- golden files

// Bytes in one byte order; named positions can be patched afterwards.
class Bytes
{
public:
    explicit Bytes(bool bigEndian) : m_Big(bigEndian) {}

    template<class T>
    void Put(T value)
    {
        uint8_t raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        if (m_Big)
            std::reverse(raw, raw + sizeof(T));
        data.insert(data.end(), raw, raw + sizeof(T));
    }
    void BigEndian32At(size_t at, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            data[at + i] = uint8_t(value >> (24 - 8 * i));
    }
    void Text(const char* text) { data.insert(data.end(), text, text + std::strlen(text) + 1); }
    void Zeros(size_t count) { data.insert(data.end(), count, 0); }
    void AlignFrom(size_t start, size_t alignment)
    {
        while ((data.size() - start) % alignment != 0)
            data.push_back(0);
    }
    void Mark(const std::string& name) { marks[name] = data.size(); }
    template<class T>
    void PatchAt(const std::string& name, T value)
    {
        Bytes patch(m_Big);
        patch.Put(value);
        std::memcpy(&data[marks.at(name)], patch.data.data(), sizeof(T));
    }
    void PatchHeader(const std::string& name, uint32_t value) { BigEndian32At(marks.at(name), value); }
    uint32_t Header(const std::string& name) const
    {
        size_t at = marks.at(name);
        return (uint32_t(data[at]) << 24) | (uint32_t(data[at + 1]) << 16) | (uint32_t(data[at + 2]) << 8) | data[at + 3];
    }
    dynamic_array<uint8_t> Array() const
    {
        dynamic_array<uint8_t> out;
        out.assign(data.begin(), data.end());
        return out;
    }

    std::vector<uint8_t> data;
    std::map<std::string, size_t> marks;

private:
    bool m_Big;
};

uint32_t Common(uint32_t id)
{
    return 0x80000000u | CommonStrings::kOffsets.offsets[id];
}

// The type tree of GoldenPair: Base "GoldenPair" { int m_A; int m_B }.
// Own strings: "GoldenPair\0m_A\0m_B\0" (offsets 0, 11, 15).
struct GoldenNode
{
    const char* type;
    const char* name;
    uint8_t level;
    int32_t typeOffset;
    int32_t nameOffset;
    int32_t byteSize;
};
const GoldenNode kGoldenTree[] = {
    {"GoldenPair", "Base", 0, 0, 0, 8},
    {"int", "m_A", 1, 0, 11, 4},
    {"int", "m_B", 1, 0, 15, 4},
};
const char kGoldenStrings[] = "GoldenPair\0m_A\0m_B"; // + final zero: 19 bytes

void PutBlobTree(Bytes& b)
{
    b.Mark("nodeCount");
    b.Put(uint32_t(3));
    b.Put(uint32_t(sizeof(kGoldenStrings)));
    for (int i = 0; i < 3; ++i)
    {
        const GoldenNode& n = kGoldenTree[i];
        b.Mark("node" + std::to_string(i));
        b.Put(uint16_t(1));
        b.Put(n.level);
        b.Put(uint8_t(0));
        b.Put(i == 0 ? n.typeOffset : int32_t(Common(CommonStrings::kint)));
        b.Mark("node" + std::to_string(i) + ".name");
        b.Put(i == 0 ? int32_t(Common(CommonStrings::kBase)) : n.nameOffset);
        b.Put(n.byteSize);
        b.Put(int32_t(i));
        b.Put(uint32_t(0));
    }
    b.data.insert(b.data.end(), kGoldenStrings, kGoldenStrings + sizeof(kGoldenStrings));
}

void PutRecursiveTree(Bytes& b, uint32_t version)
{
    for (int i = 0; i < 3; ++i)
    {
        const GoldenNode& n = kGoldenTree[i];
        b.Text(n.type);
        b.Text(n.name);
        b.Put(n.byteSize);
        if (version == 2)
            b.Put(int32_t(0));
        if (version != 3)
            b.Put(int32_t(i));
        b.Put(int32_t(0)); // type flags
        b.Put(int32_t(1)); // version
        if (version != 3)
            b.Put(int32_t(0));
        b.Put(int32_t(i == 0 ? 2 : 0));
    }
}

struct GoldenObject
{
    int64_t pathID;
    int32_t a;
    int32_t b;
    uint8_t stripped = 0;
    uint32_t extraBytes = 0; // stored beyond the two integers
};

struct GoldenOptions
{
    uint32_t version = 17;
    bool bigEndian = false;
    bool typeTrees = true;
    const char* engineVersion = "2018.2.14v1";
    int32_t platform = 9;
    int32_t classID = kGoldenPairClassId;
    int16_t scriptTypeIndex = -1;
    std::vector<FileRef> scriptTypes;
    std::vector<GoldenObject> objects = {{5, 11, -12}, {9, 0x01020304, 7}};
    const char* externalPath = "mem:/serialized/other.assets";
};

void PutObjectData(Bytes& b, const GoldenObject& o)
{
    b.Put(o.a);
    b.Put(o.b);
    b.Zeros(o.extraBytes);
}

// Versions 9 to 17: header, metadata, then the data (aligned to 16).
Bytes GoldenFile(const GoldenOptions& o)
{
    const uint32_t v = o.version;
    Bytes b(o.bigEndian);
    b.Mark("metadataSize");
    b.Zeros(4);
    b.Mark("fileSize");
    b.Zeros(4);
    b.Mark("version");
    b.Zeros(4);
    b.Mark("dataOffset");
    b.Zeros(4);
    b.Mark("endianness");
    b.data.push_back(o.bigEndian ? 1 : 0);
    b.Zeros(3);

    const size_t metadataStart = b.data.size();
    b.Text(o.engineVersion);
    b.Mark("platform");
    b.Put(o.platform);
    if (v >= 13)
        b.Put(uint8_t(o.typeTrees ? 1 : 0));
    b.Mark("typeCount");
    b.Put(int32_t(1));
    b.Put(o.classID);
    if (v >= 16)
        b.Put(uint8_t(0));
    if (v >= 17)
        b.Put(o.scriptTypeIndex);
    if (v >= 13)
    {
        if (o.classID == 114 || (v >= 17 && o.scriptTypeIndex >= 0))
            b.Zeros(16);
        b.Zeros(16);
    }
    if (o.typeTrees || v < 13)
    {
        if (v >= 12 || v == 10)
            PutBlobTree(b);
        else
            PutRecursiveTree(b, v);
    }
    if (v <= 13)
        b.Put(int32_t(0));

    b.Mark("objectCount");
    b.Put(int32_t(o.objects.size()));
    uint32_t start = 0;
    for (size_t i = 0; i < o.objects.size(); ++i)
    {
        const GoldenObject& object = o.objects[i];
        const std::string name = "object" + std::to_string(i);
        if (v >= 14)
            b.AlignFrom(metadataStart, 4);
        b.Mark(name + ".pathID");
        if (v >= 14)
            b.Put(object.pathID);
        else
            b.Put(int32_t(object.pathID));
        b.Mark(name + ".byteStart");
        b.Put(start);
        b.Mark(name + ".byteSize");
        b.Put(uint32_t(8 + object.extraBytes));
        b.Mark(name + ".typeID");
        b.Put(v >= 16 ? uint32_t(0) : uint32_t(o.classID));
        if (v <= 15)
            b.Put(uint16_t(o.classID));
        if (v <= 10)
            b.Put(uint16_t(0));
        if (v >= 11 && v <= 16)
            b.Put(o.scriptTypeIndex);
        if (v >= 15 && v <= 16)
            b.Put(object.stripped);
        start += (8 + object.extraBytes + 7) & ~7u;
    }
    if (v >= 11)
    {
        b.Mark("scriptCount");
        b.Put(int32_t(o.scriptTypes.size()));
        for (const FileRef& script : o.scriptTypes)
        {
            b.Put(script.fileID);
            if (v >= 14)
            {
                b.AlignFrom(metadataStart, 4);
                b.Put(script.pathID);
            }
            else
                b.Put(int32_t(script.pathID));
        }
    }
    b.Mark("externalCount");
    b.Put(int32_t(1));
    b.Text("");
    b.Put(uint32_t(1));
    b.Put(uint32_t(2));
    b.Put(uint32_t(3));
    b.Put(uint32_t(4));
    b.Put(int32_t(3));
    b.Text(o.externalPath);
    b.Text("user text");
    const size_t metadataSize = b.data.size() - metadataStart;

    b.AlignFrom(0, 16);
    const size_t dataOffset = b.data.size();
    for (const GoldenObject& object : o.objects)
    {
        b.AlignFrom(dataOffset, 8);
        PutObjectData(b, object);
    }
    b.BigEndian32At(b.marks["metadataSize"], uint32_t(metadataSize));
    b.BigEndian32At(b.marks["fileSize"], uint32_t(b.data.size()));
    b.BigEndian32At(b.marks["version"], v);
    b.BigEndian32At(b.marks["dataOffset"], uint32_t(dataOffset));
    return b;
}

// Versions before 9: header, the data from offset 32, then the endianness
// byte and the metadata at the end of the file.
Bytes OldGoldenFile(const GoldenOptions& o)
{
    const uint32_t v = o.version;
    Bytes b(o.bigEndian);
    b.Zeros(20);
    b.Zeros(12);
    std::vector<uint32_t> starts;
    for (const GoldenObject& object : o.objects)
    {
        b.AlignFrom(0, 8);
        starts.push_back(uint32_t(b.data.size()));
        PutObjectData(b, object);
    }
    const size_t metadataAt = b.data.size();
    b.data.push_back(o.bigEndian ? 1 : 0);
    if (v >= 7)
        b.Text(o.engineVersion);
    if (v >= 8)
        b.Put(o.platform);
    b.Put(int32_t(1));
    b.Put(o.classID);
    PutRecursiveTree(b, v);
    if (v >= 7)
        b.Put(int32_t(0));
    b.Put(int32_t(o.objects.size()));
    for (size_t i = 0; i < o.objects.size(); ++i)
    {
        b.Put(int32_t(o.objects[i].pathID));
        b.Put(starts[i]);
        b.Put(uint32_t(8));
        b.Put(uint32_t(o.classID));
        b.Put(uint16_t(o.classID));
        b.Put(uint16_t(0));
    }
    b.Put(int32_t(1));
    if (v >= 6)
        b.Text("");
    if (v >= 5)
    {
        for (uint32_t word : {1u, 2u, 3u, 4u})
            b.Put(word);
        b.Put(int32_t(3));
    }
    b.Text(o.externalPath);
    if (v >= 5)
        b.Text("user text");
    b.BigEndian32At(0, uint32_t(b.data.size() - metadataAt));
    b.BigEndian32At(4, uint32_t(b.data.size()));
    b.BigEndian32At(8, v);
    return b;
}

Bytes Golden(const GoldenOptions& o)
{
    return o.version >= 9 ? GoldenFile(o) : OldGoldenFile(o);
}

std::string Store(const Bytes& bytes, const char* name = "golden.assets")
{
    std::string path = FreshPath(name);
    EXPECT_TRUE(WriteFile(path, bytes.Array()));
    return path;
}

struct PairValues
{
    int32_t a;
    int32_t b;
};

// ---------------------------------------------------------------- reading golden files

TEST(SerializedFile, GoldenFilesOfEveryLayoutAreRead)
{
    auto with = [](uint32_t version, bool big, bool trees = true) {
        GoldenOptions o;
        o.version = version;
        o.bigEndian = big;
        o.typeTrees = trees;
        return o;
    };
    static const struct
    {
        const char* what;
        GoldenOptions options;
        bool byTypeTree; // big-endian data goes through the type tree
        bool nothingRead;
    } kCases[] = {
        // blob-form trees, 64-bit path ids aligned from the metadata start
        {"17", with(17, false), false, false},
        {"17 big-endian", with(17, true), true, false},
        {"17 without trees", with(17, false, false), false, false},
        {"17 big-endian without trees: nothing can be read", with(17, true, false), false, true},
        {"16: stripped flags on the object records", with(16, false), false, false},
        {"15", with(15, true), true, false},
        {"14: first version with 64-bit path ids", with(14, false), false, false},
        // 32-bit path ids, one unused integer after the types
        {"13", with(13, false), false, false},
        {"12", with(12, true), true, false},
        {"11: recursive trees, script types", with(11, false), false, false},
        {"10: blob trees, no script types", with(10, true), true, false},
        {"9: first version with the metadata in front", with(9, false), false, false},
        // metadata at the end of the file
        {"8", with(8, false), false, false},
        {"8 big-endian", with(8, true), true, false},
        {"7: no target platform", with(7, false), false, false},
        {"6", with(6, false), false, false},
        {"5: no version text, guid and type of externals", with(5, true), true, false},
        {"4: externals are paths only", with(4, false), false, false},
        {"3: nodes without index and meta flags", with(3, false), false, false},
        {"2: nodes with a variable count", with(2, false), false, false},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.what);
        LogCapture log;
        OpenedFile file(Store(Golden(c.options)));
        ASSERT_EQ(SerializedFile::kOpened, file.Result());
        EXPECT_EQ(c.options.version, file.File().GetFormatVersion());
        EXPECT_EQ(c.options.bigEndian, file.File().IsBigEndian());
        ASSERT_EQ(2u, file.File().GetObjects().size());
        EXPECT_EQ(&GoldenPair::s_TypeRecord, file.File().GetClassOfObject(9));
        EXPECT_EQ(nullptr, file.File().GetClassOfObject(7));
        EXPECT_EQ(9, file.File().GetHighestObjectId());

        const dynamic_array<ExternalFileReference>& externals = file.File().GetExternalRefs();
        ASSERT_EQ(1u, externals.size());
        EXPECT_STREQ("mem:/serialized/other.assets", externals[0].pathName.c_str());
        const GUID expectedGuid = c.options.version >= 5 ? GUID{{1, 2, 3, 4}} : GUID();
        EXPECT_TRUE(externals[0].guid == expectedGuid);

        for (const GoldenObject& stored : c.options.objects)
        {
            bool byTypeTree = true;
            GoldenPair* pair = file.Read<GoldenPair>(stored.pathID, &byTypeTree);
            ASSERT_NE(nullptr, pair);
            EXPECT_EQ(c.nothingRead ? 0 : stored.a, pair->m_A);
            EXPECT_EQ(c.nothingRead ? 0 : stored.b, pair->m_B);
            EXPECT_EQ(c.byTypeTree, byTypeTree);
            Object::DestroyAndFree(pair);
        }
        EXPECT_EQ(0u, log.Count()) << (log.Count() ? log.Messages()[0] : "");
    }
}

TEST(SerializedFile, EmptyVersion17FileOpens)
{
    GoldenOptions o;
    o.objects.clear();
    OpenedFile file(Store(GoldenFile(o)));
    EXPECT_EQ(SerializedFile::kOpened, file.Result());
    EXPECT_TRUE(file.File().GetObjects().empty());
    EXPECT_EQ(9, file.File().GetTargetPlatform());
    EXPECT_EQ(0, file.File().GetHighestObjectId());
}

// A streamed read that stops short of the stored size is reported; a read
// by type tree positions every field from the tree and is not.
TEST(SerializedFile, ObjectsReadShortOfTheirSize)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        GoldenOptions o;
        o.bigEndian = big;
        o.objects = {{1, 3, 4, 0, 4}};
        OpenedFile file(Store(Golden(o)));
        ASSERT_EQ(SerializedFile::kOpened, file.Result());
        LogCapture log;
        GoldenPair* pair = file.Read<GoldenPair>(1);
        EXPECT_EQ(3, pair->m_A);
        EXPECT_EQ(4, pair->m_B);
        Object::DestroyAndFree(pair);
        const size_t expected = big ? 0 : 1;
        EXPECT_EQ(expected, log.Count());
        EXPECT_EQ(expected, log.Count("Mismatched serialization in the builtin class 'GoldenPair'. (Read 8 bytes but expected 12 bytes)"));
    }
}

// ---------------------------------------------------------------- reads in a row

struct NestingData
{
    int32_t m_Value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Value);
    }
};

// The asset type as it runs (read streamed) and under an older root version
// (read by type tree): their type indices in `writer`.
std::pair<int32_t, int32_t> AddStreamedAndOlderAssetTypes(SerializedFileWriter& writer)
{
    TypeTree same;
    AssetFields<FileRef> sample = MakeAssetData("sample", 0);
    MakeTypeTree(sample, "StoredAsset", same);
    TypeTree older = same;
    older.GetNode(0).version = 2;
    const int32_t streamed = writer.AddType(kStoredAssetClassId, &same);
    return {streamed, writer.AddType(kStoredAssetClassId, &older)};
}

// Reads by type tree hand the block they end in on as well: objects of one
// block read in a row, by type tree and streamed in turn, each keep their
// own bytes.
TEST(SerializedFile, ReadsInARowByTypeTreeAndStreamedKeepTheirBytes)
{
    SerializedFileWriter writer;
    const auto [streamed, byTree] = AddStreamedAndOlderAssetTypes(writer);
    const bool treeRead[] = {true, true, false, true, false};
    for (int32_t i = 0; i < 5; ++i)
    {
        AssetFields<FileRef> data = MakeAssetData(("object" + std::to_string(i + 1)).c_str(), i + 1);
        dynamic_array<uint8_t> bytes = WriteStream(data);
        writer.AddObject(i + 1, treeRead[i] ? byTree : streamed, bytes.data(), bytes.size());
    }
    const std::string path = FreshPath("tree-reads-in-a-row.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));
    OpenedFile file(path);
    ASSERT_EQ(SerializedFile::kOpened, file.Result());
    const ObjectInfo& last = file.File().GetObjects()[4];
    ASSERT_EQ(0, (last.byteStart + last.byteSize - 1) / SerializedFile::kCacheBlockSize) << "one block";
    LogCapture log;
    for (int32_t i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i + 1);
        bool byTypeTree = !treeRead[i];
        StoredAsset* asset = file.Read<StoredAsset>(i + 1, &byTypeTree);
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ(treeRead[i], byTypeTree);
        EXPECT_EQ("object" + std::to_string(i + 1), std::string(asset->m_Fields.m_Name.c_str()));
        EXPECT_EQ(i + 1, asset->m_Fields.m_Value);
        EXPECT_TRUE(SameElements(dynamic_array<int32_t>{i + 1, -(i + 1), 0x12345678}, asset->m_Fields.m_Numbers));
        Object::DestroyAndFree(asset);
    }
    EXPECT_EQ(0u, log.Count());
}

// Streamed reads hand the block they end in to the next one. Whatever runs
// between two objects of one block (a read through the type tree, a read
// nested in another, a read that fails) must leave the second its own bytes.
TEST(SerializedFile, ReadsBetweenTwoObjectsOfOneBlockLeaveTheSecondItsBytes)
{
    SerializedFileWriter writer;
    const auto [streamed, byTree] = AddStreamedAndOlderAssetTypes(writer);
    AssetFields<FileRef> first = MakeAssetData("first", 1);
    auto add = [&](int64_t pathID, int32_t type, AssetFields<FileRef>& data, bool breakCount = false) {
        dynamic_array<uint8_t> bytes = WriteStream(data);
        if (breakCount)
        {
            // m_Numbers's count: behind m_Value and the aligned name.
            const int32_t huge = 0x7fffffff;
            std::memcpy(&bytes[4 + 4 + ((data.m_Name.size() + 3) & ~size_t(3))], &huge, 4);
        }
        writer.AddObject(pathID, type, bytes.data(), bytes.size());
    };
    add(1, streamed, first);
    AssetFields<FileRef> broken = MakeAssetData("broken", 2);
    add(2, streamed, broken, true);
    NestingData nestingData;
    nestingData.m_Value = 3;
    ASSERT_TRUE(AddStoredData(writer, 3, kNestingAssetClassId, "NestingAsset", nestingData));
    AssetFields<FileRef> second = MakeAssetData("second", 4);
    add(4, streamed, second);
    AssetFields<FileRef> filler = MakeAssetData("filler", 5);
    filler.m_Numbers.resize(5000, 5);
    add(5, streamed, filler);
    AssetFields<FileRef> far = MakeAssetData("far", 6);
    add(6, streamed, far);
    AssetFields<FileRef> older6 = MakeAssetData("older", 7);
    add(7, byTree, older6);
    const std::string path = FreshPath("reads-in-a-row.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    auto check = [](StoredAsset* asset, const char* name, int32_t value) {
        ASSERT_NE(nullptr, asset);
        EXPECT_EQ(name, std::string(asset->m_Fields.m_Name.c_str()));
        EXPECT_EQ(value, asset->m_Fields.m_Value);
        EXPECT_TRUE(SameElements(dynamic_array<int32_t>{value, -value, 0x12345678}, asset->m_Fields.m_Numbers));
        Object::DestroyAndFree(asset);
    };
    struct Case
    {
        const char* name;
        std::function<void(OpenedFile&)> between;
        size_t corrupted; // reads refused as out of bounds
    };
    const Case cases[] = {
        {"nothing", [](OpenedFile&) {}, 0},
        {"read by type tree",
         [&](OpenedFile& file) {
             bool byTypeTree = false;
             StoredAsset* asset = file.Read<StoredAsset>(7, &byTypeTree);
             EXPECT_TRUE(byTypeTree);
             check(asset, "older", 7);
         },
         0},
        {"nested read",
         [&](OpenedFile& file) {
             NestingAsset::whileRead = [&] {
                 NestingAsset::whileRead = nullptr;
                 check(file.Read<StoredAsset>(6), "far", 6);
             };
             NestingAsset* nesting = file.Read<NestingAsset>(3);
             EXPECT_EQ(nullptr, NestingAsset::whileRead);
             NestingAsset::whileRead = nullptr;
             ASSERT_NE(nullptr, nesting);
             EXPECT_EQ(3, nesting->m_Value);
             Object::DestroyAndFree(nesting);
         },
         0},
        {"failed read",
         [&](OpenedFile& file) {
             StoredAsset* asset = file.Read<StoredAsset>(2);
             ASSERT_NE(nullptr, asset);
             EXPECT_TRUE(asset->m_Fields.m_Numbers.empty());
             Object::DestroyAndFree(asset);
         },
         1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        OpenedFile file(path);
        ASSERT_EQ(SerializedFile::kOpened, file.Result());
        // The fixture: objects 1 to 4 lie in one block, 6 and 7 in others.
        auto blockOf = [&](int64_t pathID, bool end) {
            const ObjectInfo& info = file.File().GetObjects()[size_t(pathID - 1)];
            return (info.byteStart + (end ? info.byteSize - 1 : 0)) / SerializedFile::kCacheBlockSize;
        };
        ASSERT_EQ(blockOf(1, false), blockOf(4, true));
        ASSERT_NE(blockOf(1, false), blockOf(6, false));
        ASSERT_NE(blockOf(1, false), blockOf(7, false));
        ASSERT_NE(blockOf(1, false), blockOf(7, true));

        LogCapture log;
        bool byTypeTree = true;
        check(file.Read<StoredAsset>(1, &byTypeTree), "first", 1);
        EXPECT_FALSE(byTypeTree);
        c.between(file);
        check(file.Read<StoredAsset>(4), "second", 4);
        size_t corrupted = 0;
        for (const std::string& message : log.Messages())
            corrupted += message.find("[Position out of bounds!]") != std::string::npos;
        EXPECT_EQ(c.corrupted, corrupted);
    }
}

// ---------------------------------------------------------------- malformed files

TEST(SerializedFile, MalformedFilesAreRefusedWithTheirResult)
{
    typedef std::function<void(Bytes&)> Patch;
    struct Case
    {
        const char* what;
        GoldenOptions options;
        Patch patch;
        int32_t result;
        const char* message; // the one message logged, or null for none
    };
    auto options = [](auto change) {
        GoldenOptions o;
        change(o);
        return o;
    };
    const GoldenOptions base;
    const Patch none = [](Bytes&) {};
    const std::vector<Case> cases = {
        // header
        {"version 18", base, [](Bytes& b) { b.PatchHeader("version", 18); }, SerializedFile::kVersionTooNew, nullptr},
        {"version 1", base, [](Bytes& b) { b.PatchHeader("version", 1); }, SerializedFile::kFailed, nullptr},
        {"version 0", base, [](Bytes& b) { b.PatchHeader("version", 0); }, SerializedFile::kFailed, nullptr},
        {"metadata size -1", base, [](Bytes& b) { b.PatchHeader("metadataSize", 0xFFFFFFFFu); }, SerializedFile::kFailed, nullptr},
        {"metadata size 0", base, [](Bytes& b) { b.PatchHeader("metadataSize", 0); }, SerializedFile::kFailed, nullptr},
        // 20 + size wraps to 4 in 32 bits
        {"metadata size wrapping 32 bits", base, [](Bytes& b) { b.PatchHeader("metadataSize", 0xFFFFFFF0u); },
         SerializedFile::kFailed, nullptr},
        {"metadata past the file size", base, [](Bytes& b) { b.PatchHeader("metadataSize", b.Header("fileSize")); },
         SerializedFile::kFailed, nullptr},
        {"file size past the end of the file", base, [](Bytes& b) { b.PatchHeader("fileSize", b.Header("fileSize") + 1); },
         SerializedFile::kFailed, nullptr},
        {"file size 0", base, [](Bytes& b) { b.PatchHeader("fileSize", 0); }, SerializedFile::kFailed, nullptr},
        {"data offset past the file size", base, [](Bytes& b) { b.PatchHeader("dataOffset", b.Header("fileSize") + 1); },
         SerializedFile::kFailed, nullptr},
        {"endianness 2", base, [](Bytes& b) { b.data[b.marks["endianness"]] = 2; }, SerializedFile::kFailed, nullptr},
        {"metadata not consumed exactly", base, [](Bytes& b) { b.PatchHeader("metadataSize", b.Header("metadataSize") + 1); },
         SerializedFile::kFailed, nullptr},
        {"old file size below its metadata size", options([](GoldenOptions& o) { o.version = 8; }),
         [](Bytes& b) { b.BigEndian32At(4, 4); }, SerializedFile::kFailed, nullptr},
        {"old file without metadata", options([](GoldenOptions& o) { o.version = 8; }), [](Bytes& b) { b.BigEndian32At(0, 0); },
         SerializedFile::kFailed, nullptr},
        // counts against the bytes left
        {"negative type count", base, [](Bytes& b) { b.PatchAt("typeCount", int32_t(-1)); }, SerializedFile::kFailed, nullptr},
        {"type count beyond the bytes left", base, [](Bytes& b) { b.PatchAt("typeCount", int32_t(0x7fffffff)); },
         SerializedFile::kFailed, nullptr},
        // 24 x 0x0AAAAAAB wraps to 8 in 32 bits
        {"node count whose size wraps 32 bits", base, [](Bytes& b) { b.PatchAt("nodeCount", uint32_t(0x0AAAAAABu)); },
         SerializedFile::kFailed, nullptr},
        {"node name outside the strings", base, [](Bytes& b) { b.PatchAt("node1.name", int32_t(19)); }, SerializedFile::kFailed, nullptr},
        {"negative object count", base, [](Bytes& b) { b.PatchAt("objectCount", int32_t(-2)); }, SerializedFile::kFailed, nullptr},
        {"object count beyond the bytes left", base, [](Bytes& b) { b.PatchAt("objectCount", int32_t(0x10000000)); },
         SerializedFile::kFailed, nullptr},
        {"script type count beyond the bytes left", base, [](Bytes& b) { b.PatchAt("scriptCount", int32_t(1000)); },
         SerializedFile::kFailed, nullptr},
        {"negative external count", base, [](Bytes& b) { b.PatchAt("externalCount", int32_t(-1)); }, SerializedFile::kFailed, nullptr},
        // indices and the object table
        {"type index past the types", base, [](Bytes& b) { b.PatchAt("object1.typeID", uint32_t(1)); }, SerializedFile::kFailed, nullptr},
        {"class of an old object record not among the types", options([](GoldenOptions& o) { o.version = 14; }),
         [](Bytes& b) { b.PatchAt("object0.typeID", uint32_t(77)); }, SerializedFile::kFailed, nullptr},
        {"script type index past the script types",
         options([](GoldenOptions& o) {
             o.scriptTypeIndex = 1;
             o.scriptTypes = {FileRef{0, 3}};
         }),
         none, SerializedFile::kFailed, nullptr},
        {"script type index below -1", options([](GoldenOptions& o) { o.version = 16, o.scriptTypeIndex = -3; }), none,
         SerializedFile::kFailed, nullptr},
        {"duplicate path id", base, [](Bytes& b) { b.PatchAt("object1.pathID", int64_t(5)); }, SerializedFile::kFailed, nullptr},
        {"path ids descending", base, [](Bytes& b) { b.PatchAt("object1.pathID", int64_t(-4)); }, SerializedFile::kFailed, nullptr},
        {"object one byte past the file", base,
         [](Bytes& b) {
             b.PatchAt("object1.byteSize", uint32_t(9));
         },
         SerializedFile::kFailed, nullptr},
        {"object start wrapping 32 bits", base, [](Bytes& b) { b.PatchAt("object1.byteStart", uint32_t(0xFFFFFFF8u)); },
         SerializedFile::kFailed, nullptr},
        // refused with a message
        {"another target platform", options([](GoldenOptions& o) { o.platform = 5; }), none, SerializedFile::kFailed,
         "The file can not be loaded because it was created for another build target that is not compatible with this "
         "platform.\nPlease make sure to build AssetBundles using the build target platform that it is used by.\nFile's "
         "Build target is: 5\n"},
        {"no types before version 16", options([](GoldenOptions& o) { o.version = 15; }),
         [](Bytes& b) { b.PatchAt("typeCount", int32_t(0)); }, SerializedFile::kFailed,
         "Unable to load type information from this file."},
        {"stripped object of a type that is not", options([](GoldenOptions& o) { o.version = 16, o.objects[1].stripped = 1; }), none,
         SerializedFile::kFailed, nullptr /* checked below: names the path */},
        {"script component without its script field", options([](GoldenOptions& o) { o.version = 10, o.classID = 114; }), none,
         SerializedFile::kFailed, "Script extraction failure"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bytes bytes = Golden(c.options);
        c.patch(bytes);
        const std::string path = Store(bytes);
        LogCapture log;
        {
            OpenedFile file(path);
            EXPECT_EQ(c.result, file.Result());
        }
        if (std::strcmp(c.what, "stripped object of a type that is not") == 0)
            EXPECT_EQ(1u, log.Count("Invalid serialized file. File: \"" + path + "\""));
        else if (c.message != nullptr)
            EXPECT_EQ(1u, log.Count(c.message));
        else
            EXPECT_EQ(0u, log.Count()) << log.Messages()[0];
    }
}

TEST(SerializedFile, FilesOf4GiBAndMoreAreRefused)
{
    char path[] = "/tmp/brume-serialized-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    // Sparse: no data is written.
    ASSERT_EQ(0, ftruncate(fd, off_t(1) << 32));
    close(fd);
    LogCapture log;
    {
        OpenedFile file(path);
        EXPECT_EQ(SerializedFile::kFileTooLarge, file.Result());
    }
    unlink(path);
    ASSERT_EQ(1u, log.Count());
    EXPECT_EQ(0u, log.Messages()[0].find("Serialized file size of 4.00 GB (4294967296 bytes) exceeds maximum. File name: "));
}

// Files without type trees must come from the one build whose layouts the
// running classes have; built-in resource files are trusted.
TEST(SerializedFile, VersionTextOfFilesWithoutTypeTrees)
{
    static const struct
    {
        const char* text;
        uint32_t options;
        bool accepted;
    } kCases[] = {
        {"2018.2.14v1", 0, true},
        {"anything\n2", 0, true},
        {"2018.2.14v1\n3", 0, false},
        {"2018.2.13f1", 0, false},
        {"2018.2.13f1", TransferOptions::BuiltinResourceFile, true},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.text);
        GoldenOptions o;
        o.typeTrees = false;
        o.engineVersion = c.text;
        const std::string path = Store(Golden(o));
        LogCapture log;
        OpenedFile file(path, c.options);
        EXPECT_EQ(c.accepted ? SerializedFile::kOpened : SerializedFile::kFailed, file.Result());
        const std::string message = "Invalid serialized file version. File: \"" + path +
                                    "\". Expected version: 2018.2.14v1. Actual version: " + c.text + ".";
        EXPECT_EQ(c.accepted ? 0u : 1u, log.Count(message));
        if (c.accepted && c.options != 0)
        {
            GoldenPair* pair = file.Read<GoldenPair>(5);
            EXPECT_EQ(63u, pair->GetHideFlags());
            Object::DestroyAndFree(pair);
        }
    }
    // Without objects there is nothing to misread.
    GoldenOptions empty;
    empty.typeTrees = false;
    empty.engineVersion = "1.0";
    empty.objects.clear();
    OpenedFile file(Store(Golden(empty)));
    EXPECT_EQ(SerializedFile::kOpened, file.Result());
}

// ---------------------------------------------------------------- classes of objects

TEST(SerializedFile, FormerClassIdsAndTerrainComponentsLoadAsTheirCurrentClass)
{
    EXPECT_EQ(kRenumberedAssetClassId, RemapClassId(30101));
    EXPECT_EQ(kRenumberedAssetClassId, RemapClassId(30103));
    EXPECT_EQ(-1, RemapClassId(-7));
    EXPECT_EQ(12345, RemapClassId(12345));
    EXPECT_EQ(nullptr, FindClassForId(-1));
    EXPECT_STREQ("[UNREGISTERED]", FindClassForId(31999)->className);

    SerializedFileWriter writer;
    const int32_t renumbered = writer.AddType(30102, nullptr);
    writer.AddObject(1, renumbered, nullptr, 0);
    // A script component whose script is object 12000 of the default resources.
    writer.AddScriptType(1, 12000);
    const int32_t script = writer.AddType(114, nullptr, 0);
    writer.AddObject(2, script, nullptr, 0);
    writer.AddExternal("library/brume default resources");
    writer.SetTypeTrees(false);
    const std::string path = FreshPath("classes.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    OpenedFile file(path);
    ASSERT_EQ(SerializedFile::kOpened, file.Result());
    EXPECT_EQ(&RenumberedAsset::s_TypeRecord, file.File().GetClassOfObject(1));
    EXPECT_EQ(218, file.File().GetClassOfObject(2)->classID);
}

// How files before 11 store a script component's reference: 32-bit ids,
// after a field of the component's own.
struct OldScriptComponent
{
    struct Reference
    {
        int32_t fileID = 0;
        int32_t pathID = 0;
        static const char* GetTypeString() { return "PPtr<MonoScript>"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(fileID, "m_FileID");
            transfer.Transfer(pathID, "m_PathID");
        }
    };
    int32_t m_Enabled = 1;
    Reference m_Script;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Enabled);
        TRANSFER(m_Script);
    }
};

// Files before 11 list no script types: they are gathered from the objects'
// data, each distinct reference once, in the order first met.
TEST(SerializedFile, ScriptTypesOfOldFilesAreGatheredFromTheObjects)
{
    for (bool big : {false, true})
    {
        SCOPED_TRACE(big ? "big-endian" : "little-endian");
        SerializedFileWriter writer(10);
        writer.SetBigEndian(big);
        OldScriptComponent component;
        TypeTree tree;
        MakeTypeTree(component, "MonoBehaviour", tree);
        const int32_t type = writer.AddType(114, &tree);
        const int32_t scripts[][2] = {{1, 9}, {1, 7}, {1, 9}, {2, 9}};
        for (int i = 0; i < 4; ++i)
        {
            component.m_Script.fileID = scripts[i][0];
            component.m_Script.pathID = scripts[i][1];
            dynamic_array<uint8_t> bytes = WriteStream(component);
            ASSERT_TRUE(writer.ToStoredForm(tree, bytes));
            writer.AddObject(i + 1, type, bytes.data(), bytes.size());
        }
        writer.AddExternal("mem:/serialized/scripts-a");
        writer.AddExternal("mem:/serialized/scripts-b");
        const std::string path = FreshPath("old-scripts.assets");
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));

        OpenedFile file(path);
        ASSERT_EQ(SerializedFile::kOpened, file.Result());
        const dynamic_array<FileLocalReference>& found = file.File().GetScriptTypes();
        ASSERT_EQ(3u, found.size());
        const int32_t distinct[] = {0, 1, 3};
        for (int i = 0; i < 3; ++i)
        {
            EXPECT_EQ(scripts[distinct[i]][0], found[i].fileID);
            EXPECT_EQ(scripts[distinct[i]][1], found[i].pathID);
        }
        for (int i = 0; i < 4; ++i)
        {
            const TypeRecord* classOf = nullptr;
            FileLocalReference script;
            MemLabelId label;
            ASSERT_TRUE(file.File().GetObjectInfo(i + 1, classOf, script, label));
            EXPECT_EQ(114, classOf->classID);
            EXPECT_EQ(scripts[i][0], script.fileID);
            EXPECT_EQ(scripts[i][1], script.pathID);
        }
    }
}

// ---------------------------------------------------------------- the writer

TEST(SerializedFileWriter, FilesOfEveryVersionRoundTrip)
{
    for (uint32_t version = SerializedFile::kOldestVersion; version <= SerializedFile::kCurrentVersion; ++version)
        for (bool big : {false, true})
            for (bool trees : {true, false})
            {
                // Before 13 every file has trees; big-endian data needs them.
                if (!trees && (version < 13 || big))
                    continue;
                SCOPED_TRACE(testing::Message() << "version " << version << (big ? " big-endian" : "") << (trees ? "" : " without trees"));
                SerializedFileWriter writer(version);
                writer.SetBigEndian(big);
                writer.SetTypeTrees(trees);
                AssetFields<FileRef> first = MakeAssetData("a name longer than the inline buffer", 17);
                AssetFields<FileRef> second = MakeAssetData("", -3);
                second.m_Numbers.clear();
                ASSERT_TRUE(AddStoredData(writer, 40, kStoredAssetClassId, "StoredAsset", second));
                ASSERT_TRUE(AddStoredData(writer, -6, kStoredAssetClassId, "StoredAsset", first));
                StoredSettings* settings = NewTestObject<StoredSettings>();
                settings->m_Name = "settings";
                writer.AddObject(7, *settings);
                Object::DestroyAndFree(settings);
                writer.AddExternal("mem:/serialized/shared.assets", GUID{{9, 8, 7, 6}}, 2);

                dynamic_array<uint8_t> bytes;
                writer.Write(bytes);
                const std::string path = FreshPath("written.assets");
                ASSERT_TRUE(WriteFile(path, bytes));
                LogCapture log;
                OpenedFile file(path);
                ASSERT_EQ(SerializedFile::kOpened, file.Result());
                // The table is sorted whatever the order of adding.
                ASSERT_EQ(3u, file.File().GetObjects().size());
                EXPECT_EQ(-6, file.File().GetObjects()[0].pathID);
                EXPECT_EQ(40, file.File().GetHighestObjectId());
                EXPECT_STREQ("mem:/serialized/shared.assets", file.File().GetExternalRefs()[0].pathName.c_str());

                for (int64_t id : {int64_t(-6), int64_t(40)})
                {
                    const AssetFields<FileRef>& expected = id == -6 ? first : second;
                    bool byTypeTree = false;
                    StoredAsset* asset = file.Read<StoredAsset>(id, &byTypeTree);
                    // Version 3 trees lose the alignment flags: never equal.
                    if (version != 3)
                    {
                        EXPECT_EQ(big, byTypeTree);
                    }
                    EXPECT_EQ(expected.m_Value, asset->m_Fields.m_Value);
                    EXPECT_STREQ(expected.m_Name.c_str(), asset->m_Fields.m_Name.c_str());
                    EXPECT_TRUE(SameElements(expected.m_Numbers, asset->m_Fields.m_Numbers));
                    EXPECT_EQ(0, asset->m_Fields.m_Link.GetInstanceID());
                    Object::DestroyAndFree(asset);
                }
                StoredSettings* readSettings = file.Read<StoredSettings>(7);
                EXPECT_STREQ("settings", readSettings->m_Name.c_str());
                Object::DestroyAndFree(readSettings);
                EXPECT_EQ(0u, log.Count()) << log.Messages()[0];
            }
}

// StoredAsset's fields as an older build stored them: in another order, and
// one more.
struct OldLayout
{
    core::string m_Name;
    int32_t m_Removed = 99;
    dynamic_array<int32_t> m_Numbers;
    int32_t m_Value = 0;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Name);
        TRANSFER(m_Removed);
        TRANSFER(m_Numbers);
        TRANSFER(m_Value);
    }
};

// A stored layout that differs from the running one is read field by field
// by name; fields the class no longer has are skipped.
TEST(SerializedFileWriter, OlderLayoutsAreReadByName)
{
    OldLayout old;
    old.m_Name = "old";
    old.m_Numbers = {4, 5};
    old.m_Value = 31;
    SerializedFileWriter writer;
    ASSERT_TRUE(AddStoredData(writer, 1, kStoredAssetClassId, "StoredAsset", old));
    const std::string path = FreshPath("old-layout.assets");
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    OpenedFile file(path);
    ASSERT_EQ(SerializedFile::kOpened, file.Result());
    bool byTypeTree = false;
    StoredAsset* asset = file.Read<StoredAsset>(1, &byTypeTree);
    EXPECT_TRUE(byTypeTree);
    EXPECT_EQ(31, asset->m_Fields.m_Value);
    EXPECT_STREQ("old", asset->m_Fields.m_Name.c_str());
    EXPECT_TRUE(SameElements(dynamic_array<int32_t>{4, 5}, asset->m_Fields.m_Numbers));
    Object::DestroyAndFree(asset);
}

// A structure without fields: a node of no bytes in the stored layout.
struct NoFields
{
    static const char* GetTypeString() { return "NoFields"; }
    template<class TransferFunction>
    void Transfer(TransferFunction&)
    {
    }
};
struct AroundNoFields
{
    int32_t m_Before = 0x01020304;
    NoFields m_Empty;
    int32_t m_After = 0x05060708;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Before);
        TRANSFER(m_Empty);
        TRANSFER(m_After);
    }
};

TEST(SerializedFileWriter, StoredFormKeepsFieldsWithoutBytes)
{
    AroundNoFields data;
    TypeTree tree;
    MakeTypeTree(data, "AroundNoFields", tree);
    dynamic_array<uint8_t> bytes = WriteStream(data);
    SerializedFileWriter writer;
    writer.SetBigEndian(true);
    ASSERT_TRUE(writer.ToStoredForm(tree, bytes));
    const dynamic_array<uint8_t> swapped = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(SameElements(swapped, bytes));
}
}
