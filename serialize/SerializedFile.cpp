#include "serialize/SerializedFile.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/File/FileCacherRead.h"
#include "Runtime/File/ResourceImage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/ClassIdRemap.h"
#include "serialize/ObjectSerialization.h"
#include "serialize/SafeReadTransfer.h"
#include "serialize/StoredBytes.h"
#include "serialize/StreamReadTransfer.h"
#include "serialize/SwapEndianBytes.h"
#include "serialize/TransferMetaFlags.h"
#include "serialize/TransferOptions.h"
#include "serialize/TypeTree.h"

namespace
{
constexpr uint32_t kHeaderSize = 20;
constexpr int32_t kScriptComponentClassId = 114; // MonoBehaviour
constexpr int32_t kTerrainClassId = 218;
// Objects of this class are always read by type tree.
constexpr int32_t kAlwaysReadByTypeTreeClassId = 2089858483;
constexpr int32_t kPlayerPlatform = 9;
constexpr int64_t kTerrainScriptLocalId = 12000;
const char kExpectedEngineVersion[] = "2018.2.14v1";
const char kDefaultResourcesPath[] = "library/brume default resources";
constexpr uint64_t kLargestFile = 0xFFFFFFFFull;

int32_t ClassIdOf(const SerializedType& type)
{
    return type.type != nullptr ? type.type->classID : -1;
}

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Offset of the top-level field "m_Script" in an object laid out as the
// tree says; false when a variable-size field comes first or there is none.
bool FindScriptOffset(const TypeTree& tree, int64_t& offset)
{
    int64_t at = 0;
    for (TypeTreeIterator child = tree.Root().FirstChild(); child; child = child.Next())
    {
        if (std::strcmp(child.Name(), "m_Script") == 0)
        {
            offset = at;
            return true;
        }
        const TypeTreeNode& node = child.GetNode();
        if (node.byteSize < 0)
            return false;
        at += node.byteSize;
        if (node.metaFlags & TransferMetaFlags::AlignAfter)
            at = (at + 3) & ~int64_t(3);
    }
    return false;
}

bool IsAcceptedEngineVersion(const core::string& text)
{
    const char* lineFeed = std::strchr(text.c_str(), '\n');
    if (lineFeed != nullptr)
        return std::strcmp(lineFeed + 1, "2") == 0;
    return text == kExpectedEngineVersion;
}
}

// The types of a file being opened by (class, stripped, script type index),
// each key's types by ascending index: object records find their type here
// instead of scanning the table once per record.
class TypeKeyIndex
{
public:
    void Add(const SerializedType& type, int32_t index) { m_Keys.emplace(KeyOf(type), index); }
    void Remove(const SerializedType& type, int32_t index) { m_Keys.erase(std::make_pair(KeyOf(type), index)); }
    // The smallest index of a type with the key, or -1.
    int32_t First(int32_t classID, bool stripped, int16_t scriptTypeIndex) const
    {
        const uint64_t key = Key(classID, stripped, scriptTypeIndex);
        auto it = m_Keys.lower_bound(std::make_pair(key, INT32_MIN));
        return it != m_Keys.end() && it->first == key ? it->second : -1;
    }

private:
    static uint64_t Key(int32_t classID, bool stripped, int16_t scriptTypeIndex)
    {
        return (uint64_t(uint32_t(classID)) << 32) | (uint64_t(uint16_t(scriptTypeIndex)) << 1) | (stripped ? 1u : 0u);
    }
    static uint64_t KeyOf(const SerializedType& type) { return Key(ClassIdOf(type), type.isStrippedType, type.scriptTypeIndex); }

    std::set<std::pair<uint64_t, int32_t>> m_Keys;
};

// Reads the metadata block in the file's byte order; every read and count is
// checked against what remains of the block.
class MetadataParser
{
public:
    MetadataParser(SerializedFile& file, const uint8_t* begin, const uint8_t* end, uint32_t dataOffset, uint64_t objectLimit)
        : m_File(file), m_Begin(begin), m_Cursor(begin), m_End(end), m_DataOffset(dataOffset), m_ObjectLimit(objectLimit),
          m_Version(file.m_Version), m_Swap(file.m_Swap)
    {
    }

    bool Parse();

private:
    template<class T>
    bool Read(T& value)
    {
        return ReadStoredValue(m_Cursor, m_End, m_Swap, value);
    }
    bool ReadText(const char*& text)
    {
        text = ReadStoredText(m_Cursor, m_End);
        return text != nullptr;
    }
    // Four 32-bit words, each in the file's byte order.
    bool ReadHash(Hash128& hash)
    {
        return Read(hash.u32[0]) && Read(hash.u32[1]) && Read(hash.u32[2]) && Read(hash.u32[3]);
    }
    bool ReadGuid(GUID& guid) { return Read(guid.data[0]) && Read(guid.data[1]) && Read(guid.data[2]) && Read(guid.data[3]); }
    // To the next multiple of 4 counted from the block start.
    bool Align()
    {
        size_t at = size_t(m_Cursor - m_Begin);
        size_t pad = (4 - (at & 3)) & 3;
        if (size_t(m_End - m_Cursor) < pad)
            return false;
        m_Cursor += pad;
        return true;
    }
    // 64-bit and aligned from version 14 on, 32-bit before.
    bool ReadLocalIdentifier(int64_t& identifier)
    {
        if (m_Version >= 14)
            return Align() && Read(identifier);
        int32_t narrow;
        if (!Read(narrow))
            return false;
        identifier = narrow;
        return true;
    }
    // A count read from the file: not negative, and that many records of at
    // least `minimumSize` bytes fit in what remains.
    bool CountFits(int32_t count, uint64_t minimumSize) const
    {
        return count >= 0 && uint64_t(count) * minimumSize <= uint64_t(m_End - m_Cursor);
    }

    bool ParseTypes();
    bool ParseObjects();
    bool ParseObjectRecord(ObjectInfo& info, uint16_t& classID16, int16_t& scriptTypeIndex, uint8_t& stripped);
    bool ExtractScriptReference(const ObjectInfo& info, const SerializedType& type, int16_t& scriptTypeIndex);
    bool ParseScriptTypes();
    bool ParseExternals();
    bool ScriptTypeIndicesValid() const;

    SerializedFile& m_File;
    const uint8_t* m_Begin;
    const uint8_t* m_Cursor;
    const uint8_t* m_End;
    uint32_t m_DataOffset;
    uint64_t m_ObjectLimit;
    uint32_t m_Version;
    bool m_Swap;
    // Class identifiers of the type records as stored (files before 16).
    dynamic_array<int32_t> m_StoredClassIds{kMemTempAlloc};
    // The last type record of each stored class identifier.
    core::hash_map<int32_t, int32_t> m_LastTypeOfStoredClassId{kMemTempAlloc};
    // Script references read from object data (files before 11), by
    // (file, local identifier), with their script type index.
    core::hash_map<uint64_t, int16_t> m_ExtractedScripts{kMemTempAlloc};
    // Offset of "m_Script" in the objects of each type tree, -1 for none.
    core::hash_map<const TypeTree*, int64_t> m_ScriptOffsets{kMemTempAlloc};
};

bool MetadataParser::Parse()
{
    const uint32_t v = m_Version;
    if (v >= 7)
    {
        const char* text;
        if (!ReadText(text))
            return false;
        m_File.m_EngineVersion = text;
    }
    if (v >= 8)
    {
        int32_t platform;
        if (!Read(platform))
            return false;
        m_File.m_TargetPlatform = platform;
        if (platform != kPlayerPlatform)
        {
            LOG_ERROR("The file can not be loaded because it was created for another build target that is not "
                      "compatible with this platform.\nPlease make sure to build AssetBundles using the build target "
                      "platform that it is used by.\nFile's Build target is: %d\n",
                      platform);
            return false;
        }
    }
    uint8_t enableTypeTree = 1;
    if (v >= 13 && !Read(enableTypeTree))
        return false;
    m_File.m_EnableTypeTree = enableTypeTree != 0;

    if (!ParseTypes())
        return false;
    if (v >= 7 && v <= 13)
    {
        int32_t unused;
        if (!Read(unused))
            return false;
    }
    if (!ParseObjects())
        return false;

    // Files without type trees must come from the one engine build whose
    // layouts the running classes have.
    if (!m_File.m_Objects.empty() && !m_File.m_EnableTypeTree &&
        (m_File.m_Options & TransferOptions::BuiltinResourceFile) == 0 && !IsAcceptedEngineVersion(m_File.m_EngineVersion))
    {
        core::string path = m_File.m_Cache->GetSourceName();
        LOG_ERROR("Invalid serialized file version. File: \"%s\". Expected version: 2018.2.14v1. Actual version: %s.",
                  path.c_str(), m_File.m_EngineVersion.c_str());
        return false;
    }

    if (v >= 11 && !ParseScriptTypes())
        return false;
    if (!ScriptTypeIndicesValid())
        return false;
    if (!ParseExternals())
        return false;
    if (v >= 5)
    {
        const char* userInformation;
        if (!ReadText(userInformation))
            return false;
    }
    return m_Cursor == m_End;
}

bool MetadataParser::ParseTypes()
{
    const uint32_t v = m_Version;
    int32_t count;
    if (!Read(count))
        return false;
    if (v <= 15 && count <= 0)
    {
        LOG_ERROR("Unable to load type information from this file.");
        return false;
    }
    uint64_t minimumRecord = 4 + (v >= 16 ? 1 : 0) + (v >= 17 ? 2 : 0) + (v >= 13 ? 16 : 0);
    if (m_File.m_EnableTypeTree)
        minimumRecord += (v >= 12 || v == 10) ? 8 : 14;
    if (!CountFits(count, minimumRecord))
        return false;

    dynamic_array<SerializedType>& types = m_File.m_Types;
    types.resize(size_t(count));
    if (v < 16)
        m_StoredClassIds.resize_uninitialized(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        SerializedType& type = types[i];
        int32_t classID;
        if (!Read(classID))
            return false;
        if (v >= 16)
        {
            uint8_t stripped;
            if (!Read(stripped))
                return false;
            type.isStrippedType = stripped != 0;
        }
        else
        {
            m_StoredClassIds[i] = classID;
            if (classID < 0)
                classID = -1;
        }
        type.type = FindClassForId(classID);
        if (v >= 17 && !Read(type.scriptTypeIndex))
            return false;
        if (v >= 13)
        {
            if (classID == -1 || classID == kScriptComponentClassId || type.scriptTypeIndex >= 0)
            {
                if (!ReadHash(type.scriptID))
                    return false;
            }
            else if (classID == kAlwaysReadByTypeTreeClassId)
                type.equalState = 1;
            if (!ReadHash(type.oldTypeHash))
                return false;
        }
        if (m_File.m_EnableTypeTree)
        {
            type.typeTree = BRUME_NEW(TypeTree, kMemTypeTree)(kMemTypeTree);
            if (!type.typeTree->ReadFromFile(m_Cursor, m_End, int32_t(v), m_Swap))
                return false;
        }
        m_File.m_TypeKeys->Add(type, i);
        if (v < 16)
            m_LastTypeOfStoredClassId[m_StoredClassIds[i]] = i;
    }
    return true;
}

bool MetadataParser::ParseObjectRecord(ObjectInfo& info, uint16_t& classID16, int16_t& scriptTypeIndex, uint8_t& stripped)
{
    const uint32_t v = m_Version;
    if (!ReadLocalIdentifier(info.pathID))
        return false;
    if (!Read(info.byteStart) || !Read(info.byteSize) || !Read(info.typeIndex))
        return false;
    classID16 = 0;
    scriptTypeIndex = -1;
    stripped = 0;
    if (v <= 15 && !Read(classID16))
        return false;
    if (v <= 10)
    {
        uint16_t unused;
        if (!Read(unused))
            return false;
    }
    if (v >= 11 && v <= 16 && !Read(scriptTypeIndex))
        return false;
    if (v >= 15 && v <= 16 && !Read(stripped))
        return false;
    return scriptTypeIndex >= -1;
}

bool MetadataParser::ExtractScriptReference(const ObjectInfo& info, const SerializedType& type, int16_t& scriptTypeIndex)
{
    int64_t offset = -1;
    if (type.typeTree != nullptr)
    {
        // Once per tree: the objects of a type share it.
        auto known = m_ScriptOffsets.find(type.typeTree);
        if (known == m_ScriptOffsets.end())
        {
            if (!FindScriptOffset(*type.typeTree, offset))
                offset = -1;
            known = m_ScriptOffsets.insert(type.typeTree, offset).first;
        }
        offset = known->second;
    }
    FileLocalReference script;
    bool ok = offset >= 0 && offset + 8 <= int64_t(info.byteSize);
    if (ok)
    {
        uint8_t raw[8];
        uint64_t position = uint64_t(m_File.m_ReadOffset) + m_DataOffset + info.byteStart + uint64_t(offset);
        ok = ReadFromCache(*m_File.m_Cache, raw, position, sizeof(raw));
        int32_t fileID, localID;
        std::memcpy(&fileID, raw, 4);
        std::memcpy(&localID, raw + 4, 4);
        if (m_Swap)
        {
            SwapEndianBytes(fileID);
            SwapEndianBytes(localID);
        }
        script.fileID = fileID;
        script.pathID = localID;
    }
    if (!ok)
    {
        LOG_ERROR("Script extraction failure");
        return false;
    }
    // Files of these versions list no script types: this table is the only source.
    dynamic_array<FileLocalReference>& scripts = m_File.m_ScriptTypes;
    const uint64_t key = (uint64_t(uint32_t(script.fileID)) << 32) | uint32_t(int32_t(script.pathID));
    auto known = m_ExtractedScripts.find(key);
    if (known != m_ExtractedScripts.end())
    {
        scriptTypeIndex = known->second;
        return true;
    }
    if (scripts.size() >= 0x7fff)
        return false;
    scriptTypeIndex = int16_t(scripts.size());
    m_ExtractedScripts.insert(key, scriptTypeIndex);
    scripts.push_back(script);
    return true;
}

bool MetadataParser::ParseObjects()
{
    const uint32_t v = m_Version;
    int32_t count;
    if (!Read(count))
        return false;
    uint64_t minimumRecord = (v >= 14 ? 8 : 4) + 12 + (v <= 15 ? 2 : 0) + (v <= 10 ? 2 : 0) +
                             ((v >= 11 && v <= 16) ? 2 : 0) + ((v >= 15 && v <= 16) ? 1 : 0);
    if (!CountFits(count, minimumRecord))
        return false;

    dynamic_array<SerializedType>& types = m_File.m_Types;
    dynamic_array<uint8_t> typeSettled(types.size(), uint8_t(0), kMemTempAlloc);
    dynamic_array<ObjectInfo>& objects = m_File.m_Objects;
    objects.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ObjectInfo info;
        uint16_t classID16;
        int16_t scriptTypeIndex;
        uint8_t stripped;
        if (!ParseObjectRecord(info, classID16, scriptTypeIndex, stripped))
            return false;
        // Lookups are binary searches: a table out of order would find the
        // wrong object.
        if (!objects.empty() && info.pathID <= objects.back().pathID)
            return false;

        int32_t typeIndex;
        if (v < 16)
        {
            // typeID names a class identifier as the type records store it.
            auto stored = m_LastTypeOfStoredClassId.find(int32_t(info.typeIndex));
            if (stored == m_LastTypeOfStoredClassId.end())
                return false;
            typeIndex = stored->second;
            SerializedType& type = types[typeIndex];
            if (ClassIdOf(type) == -1)
            {
                m_File.m_TypeKeys->Remove(type, typeIndex);
                type.type = FindClassForId(classID16);
                type.classVerified = false;
                m_File.m_TypeKeys->Add(type, typeIndex);
            }
            if (ClassIdOf(types[typeIndex]) != int32_t(classID16))
            {
                typeIndex = m_File.FindOrCreateType(FindClassForId(classID16), stripped != 0, scriptTypeIndex, typeIndex);
                types[typeIndex].classVerified = false;
            }
        }
        else
        {
            if (info.typeIndex >= types.size())
                return false;
            typeIndex = int32_t(info.typeIndex);
        }

        if (v <= 16)
        {
            if (v <= 10 && ClassIdOf(types[typeIndex]) == kScriptComponentClassId &&
                !ExtractScriptReference(info, types[typeIndex], scriptTypeIndex))
                return false;
            if (size_t(typeIndex) < typeSettled.size() && !typeSettled[typeIndex])
            {
                m_File.m_TypeKeys->Remove(types[typeIndex], typeIndex);
                types[typeIndex].isStrippedType = stripped != 0;
                types[typeIndex].scriptTypeIndex = scriptTypeIndex;
                m_File.m_TypeKeys->Add(types[typeIndex], typeIndex);
                typeSettled[typeIndex] = 1;
            }
            if (types[typeIndex].isStrippedType != (stripped != 0))
            {
                core::string path = m_File.m_Cache->GetSourceName();
                LOG_ERROR("Invalid serialized file. File: \"%s\"", path.c_str());
                return false;
            }
            if (types[typeIndex].scriptTypeIndex != scriptTypeIndex)
                typeIndex = m_File.FindOrCreateType(types[typeIndex].type, stripped != 0, scriptTypeIndex, typeIndex);
        }
        info.typeIndex = uint32_t(typeIndex);

        uint64_t start = uint64_t(info.byteStart) + m_DataOffset;
        if (start > 0xFFFFFFFFull || start + info.byteSize > m_ObjectLimit)
            return false;
        info.byteStart = uint32_t(start);
        objects.push_back(info);
    }
    return true;
}

bool MetadataParser::ParseScriptTypes()
{
    const uint32_t v = m_Version;
    int32_t count;
    if (!Read(count) || !CountFits(count, v >= 14 ? 12 : 8))
        return false;
    dynamic_array<FileLocalReference>& scripts = m_File.m_ScriptTypes;
    scripts.reserve(scripts.size() + size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        FileLocalReference script;
        if (!Read(script.fileID) || !ReadLocalIdentifier(script.pathID))
            return false;
        scripts.push_back(script);
    }
    return true;
}

bool MetadataParser::ScriptTypeIndicesValid() const
{
    for (const SerializedType& type : m_File.m_Types)
        if (type.scriptTypeIndex < -1 || (type.scriptTypeIndex >= 0 && size_t(type.scriptTypeIndex) >= m_File.m_ScriptTypes.size()))
            return false;
    return true;
}

bool MetadataParser::ParseExternals()
{
    const uint32_t v = m_Version;
    int32_t count;
    if (!Read(count) || !CountFits(count, (v >= 6 ? 1 : 0) + (v >= 5 ? 20 : 0) + 1))
        return false;
    dynamic_array<ExternalFileReference>& externals = m_File.m_Externals;
    externals.reserve(size_t(count));
    for (int32_t i = 0; i < count; ++i)
    {
        ExternalFileReference reference;
        const char* text;
        if (v >= 6 && !ReadText(text))
            return false;
        if (v >= 5 && (!ReadGuid(reference.guid) || !Read(reference.type)))
            return false;
        if (!ReadText(text))
            return false;
        reference.pathName = text;
        externals.push_back(reference);
    }
    return true;
}

// ---------------------------------------------------------------- SerializedFile

SerializedFile::SerializedFile(MemLabelId label)
    : m_Types(label), m_Label(label), m_Objects(label), m_ScriptTypes(label), m_Externals(label), m_EngineVersion(label)
{
}

SerializedFile::~SerializedFile()
{
    for (SerializedType& type : m_Types)
    {
        BRUME_DELETE(type.typeTree, kMemTypeTree);
        BRUME_DELETE(type.readPlans, kMemSerialization);
    }
    m_KeptBlock.ReleaseKeptBlock();
    BRUME_DELETE(m_Cache, m_Label);
    BRUME_DELETE(m_SafeReader, kMemSerialization);
    for (ResourceImage*& image : m_ResourceImages.images)
        BRUME_DELETE(image, kMemResource);
}

void SerializedFile::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        BRUME_DELETE(this, kMemSerialization);
}

int32_t SerializedFile::InitializeRead(const char* path, const ResourceImageGroup& resourceImages, uint64_t cacheBlockSize,
                                       bool readAhead, uint32_t options, uint32_t readOffset, int64_t endOffset)
{
    m_ReadOffset = readOffset;
    m_ResourceImages = resourceImages;
    m_Cache = BRUME_NEW(FileCacherRead, m_Label)(m_Label, path, cacheBlockSize, readAhead);
    const uint64_t length = m_Cache->GetLength();
    if (length > kLargestFile)
    {
        core::string size = FormatBytes(int64_t(length)), largest = FormatBytes(int64_t(kLargestFile));
        LOG_ERROR("Serialized file size of %s (%llu bytes) exceeds maximum. File name: %s.  Serialized files over %s "
                  "(%llu bytes) cannot be loaded by the player.  Some likely ways to reduce this are utilizing asset "
                  "bundles, re-balancing asset locations, or limiting their serialized size e.g. limiting the maximum "
                  "texture sizes.",
                  size.c_str(), (unsigned long long)length, path, largest.c_str(), (unsigned long long)kLargestFile);
        return kFileTooLarge;
    }
    // A range past the end of the file reads nothing more than the file holds.
    m_EndOffset = endOffset < 0 || uint64_t(endOffset) > length ? length : uint64_t(endOffset);
    m_Options = options | TransferOptions::SerializedFileOpened;
    m_Swap = (options & TransferOptions::SwapEndianness) != 0;
    return ReadHeaderAndMetadata();
}

int32_t SerializedFile::ReadHeaderAndMetadata()
{
    // All sums in 64 bits: the stored sizes are 32-bit and may be anything.
    const uint64_t base = m_ReadOffset;
    if (base + kHeaderSize > m_EndOffset)
        return kFailed;
    uint8_t header[kHeaderSize];
    if (!m_Cache->ReadDirect(header, base, kHeaderSize))
        return kFailed;
    const uint32_t metadataSize = BigEndian32(header), fileSize = BigEndian32(header + 4);
    const uint32_t version = BigEndian32(header + 8), dataOffset = BigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version < kOldestVersion)
        return kFailed;
    if (version > kCurrentVersion)
        return kVersionTooNew;
    m_Version = version;

    uint64_t metadataStart, metadataLength, objectLimit;
    uint32_t usedDataOffset;
    uint8_t endianness;
    if (version >= 9)
    {
        if (dataOffset > fileSize || base + fileSize > m_EndOffset || fileSize == 0 || fileSize == 0xFFFFFFFFu ||
            uint64_t(kHeaderSize) + metadataSize > fileSize)
            return kFailed;
        endianness = header[16];
        metadataStart = kHeaderSize;
        metadataLength = metadataSize;
        objectLimit = fileSize;
        usedDataOffset = dataOffset;
    }
    else
    {
        if (metadataSize == 0 || fileSize < metadataSize || base + fileSize > m_EndOffset)
            return kFailed;
        const uint64_t at = uint64_t(fileSize) - metadataSize;
        if (!m_Cache->ReadDirect(&endianness, base + at, 1))
            return kFailed;
        metadataStart = at + 1;
        metadataLength = metadataSize - 1;
        objectLimit = at;
        usedDataOffset = 0;
    }
    if (endianness > 1)
        return kFailed;
    m_Swap = endianness != 0;

    // The whole block with one request, parsed in memory.
    dynamic_array<uint8_t> metadata(kMemSerialization);
    metadata.resize_uninitialized(size_t(metadataLength));
    if (metadataLength > 0 && !m_Cache->ReadDirect(metadata.data(), base + metadataStart, metadataLength))
        return kFailed;
    TypeKeyIndex typeKeys;
    m_TypeKeys = &typeKeys;
    MetadataParser parser(*this, metadata.data(), metadata.data() + metadata.size(), usedDataOffset, objectLimit);
    const bool parsed = parser.Parse();
    if (parsed)
        RemapClasses();
    m_TypeKeys = nullptr;
    return parsed ? kOpened : kFailed;
}

void SerializedFile::RemapClasses()
{
    for (ObjectInfo& object : m_Objects)
    {
        const SerializedType& type = m_Types[object.typeIndex];
        const int32_t classID = ClassIdOf(type);
        int32_t remapped;
        if (classID == kScriptComponentClassId)
        {
            // Terrain components were once script components of the built-in
            // default resources.
            const int16_t s = type.scriptTypeIndex;
            if (s < 0)
                continue;
            const FileLocalReference& script = m_ScriptTypes[s];
            if (script.fileID < 1 || size_t(script.fileID) > m_Externals.size() || script.pathID != kTerrainScriptLocalId)
                continue;
            const ExternalFileReference& external = m_Externals[script.fileID - 1];
            const GUID defaultResources = {{0, 0, 14, 0}};
            if (external.pathName != kDefaultResourcesPath && external.guid != defaultResources)
                continue;
            remapped = kTerrainClassId;
        }
        else
        {
            remapped = RemapClassId(classID);
            if (remapped == classID)
                continue;
        }
        const bool stripped = type.isStrippedType;
        object.typeIndex = uint32_t(FindOrCreateType(FindClassForId(remapped), stripped, -1, int32_t(object.typeIndex)));
    }
}

int32_t SerializedFile::FindOrCreateType(const TypeRecord* type, bool stripped, int16_t scriptTypeIndex, int32_t sourceTypeIndex)
{
    const int32_t classID = type != nullptr ? type->classID : -1;
    // A type converted from another class is always a new one.
    if (sourceTypeIndex < 0 || ClassIdOf(m_Types[sourceTypeIndex]) == classID)
    {
        if (m_TypeKeys != nullptr)
        {
            const int32_t found = m_TypeKeys->First(classID, stripped, scriptTypeIndex);
            if (found >= 0)
                return found;
        }
        else
        {
            for (size_t i = 0; i < m_Types.size(); ++i)
            {
                const SerializedType& candidate = m_Types[i];
                if (ClassIdOf(candidate) == classID && candidate.isStrippedType == stripped &&
                    candidate.scriptTypeIndex == scriptTypeIndex)
                    return int32_t(i);
            }
        }
    }
    SerializedType added;
    added.type = type;
    added.isStrippedType = stripped;
    added.scriptTypeIndex = scriptTypeIndex;
    if (sourceTypeIndex >= 0)
    {
        const SerializedType& source = m_Types[sourceTypeIndex];
        if (source.oldTypeHash != added.oldTypeHash)
        {
            added.oldTypeHash = source.oldTypeHash;
            if (source.typeTree != nullptr)
                added.typeTree = BRUME_NEW(TypeTree, kMemTypeTree)(*source.typeTree);
        }
    }
    m_Types.push_back(added);
    const int32_t index = int32_t(m_Types.size() - 1);
    if (m_TypeKeys != nullptr)
        m_TypeKeys->Add(added, index);
    return index;
}

const ObjectInfo* SerializedFile::FindObject(int64_t pathID) const
{
    // Path identifiers are most often numbered from the first one on, without
    // holes: the guess is then right and the search is skipped.
    if (!m_Objects.empty())
    {
        const uint64_t guess = uint64_t(pathID) - uint64_t(m_Objects[0].pathID);
        if (guess < m_Objects.size() && m_Objects[guess].pathID == pathID)
            return &m_Objects[guess];
    }
    auto it = std::lower_bound(m_Objects.begin(), m_Objects.end(), pathID,
                               [](const ObjectInfo& info, int64_t id) { return info.pathID < id; });
    return it != m_Objects.end() && it->pathID == pathID ? it : nullptr;
}

const TypeRecord* SerializedFile::GetClassOfObject(int64_t pathID) const
{
    const ObjectInfo* info = FindObject(pathID);
    return info != nullptr ? m_Types[info->typeIndex].type : nullptr;
}

void SerializedFile::GetLoadableObjectIds(dynamic_array<int64_t>& out) const
{
    for (const ObjectInfo& info : m_Objects)
    {
        const TypeRecord* type = m_Types[info.typeIndex].type;
        if (type != nullptr && type->factory != nullptr)
            out.push_back(info.pathID);
    }
}

int64_t SerializedFile::GetHighestObjectId() const
{
    return m_Objects.empty() ? 0 : m_Objects.back().pathID;
}

bool SerializedFile::GetObjectInfo(int64_t pathID, const TypeRecord*& type, FileLocalReference& script, MemLabelId& label) const
{
    const ObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
        return false;
    const SerializedType& serializedType = m_Types[info->typeIndex];
    type = serializedType.type;
    if (serializedType.scriptTypeIndex >= 0)
        script = m_ScriptTypes[serializedType.scriptTypeIndex];
    else
        script = FileLocalReference{-1, 0};
    label = m_Label;
    return true;
}

void SerializedFile::AddExternalRef(const ExternalFileReference& reference)
{
    ExternalFileReference copy;
    copy.pathName = core::string(reference.pathName.c_str(), m_Label);
    copy.guid = reference.guid;
    copy.type = reference.type;
    m_Externals.push_back(copy);
}

void SerializedFile::ReadObject(int64_t pathID, int mode, bool persistent, const TypeTree** storedTree, bool* readByTypeTree,
                                Object& object)
{
    if (readByTypeTree != nullptr)
        *readByTypeTree = false;
    const ObjectInfo* info = FindObject(pathID);
    if (info == nullptr)
        return;
    SerializedType& type = m_Types[info->typeIndex];

    // Once per type: objects whose stored layout equals the running one are
    // read by the streamed reader, which touches no names.
    if (m_EnableTypeTree && type.classVerified && type.equalState == -1)
    {
        if (type.typeTree == nullptr)
            type.equalState = 1;
        else
        {
            TypeTree running(kMemTempAlloc);
            GenerateTypeTree(object, running, m_Options | TransferOptions::TypeTreeForComparison);
            type.equalState = TypeTree::IsEqual(running.Root(), type.typeTree->Root()) ? 0 : 1;
        }
    }

    uint32_t options = m_Options | TransferOptions::PersistentReferences;
    if (m_Swap)
        options |= TransferOptions::SwapEndianness;
    if (mode == 1)
        options |= TransferOptions::NoReferenceLoading;
    object.SetIsPersistent(persistent);

    const uint64_t start = uint64_t(m_ReadOffset) + info->byteStart;
    const uint64_t size = info->byteSize;
    // Only the outermost read may hold the kept block; a read nested in it
    // (an object resolved while another is read) reads blocks of its own,
    // which may reuse the kept block's buffer: the outer one then releases it.
    struct Depth
    {
        SerializedFile& file;
        const bool outermost = file.m_ReadDepth++ == 0;
        ~Depth() { --file.m_ReadDepth; }
    } depth{*this};
    m_KeptBlockDisturbed = !depth.outermost;
    // The outermost read's reader takes the kept block over and hands the
    // block it ends in back to the file, however the read ends.
    struct KeptBlockLease
    {
        SerializedFile& file;
        BlockStreamReader& reader;
        bool held;
        KeptBlockLease(SerializedFile& owner, BlockStreamReader& r, bool outermost) : file(owner), reader(r), held(outermost)
        {
            if (held)
                reader.TakeKeptBlock(file.m_KeptBlock);
        }
        uint64_t End()
        {
            if (!held)
                return reader.EndRead();
            held = false;
            const uint64_t end = file.m_KeptBlockDisturbed ? reader.EndRead() : reader.EndReadKeepingBlock();
            file.m_KeptBlock.TakeKeptBlock(reader);
            return end;
        }
        ~KeptBlockLease()
        {
            if (held)
                reader.ReleaseKeptBlock();
        }
    };
    if (type.typeTree != nullptr && (type.equalState != 0 || m_Swap))
    {
        // Handed back however the read ends.
        struct Lease
        {
            SerializedFile& file;
            SafeReadTransfer* nested = nullptr;
            SafeReadTransfer& Take()
            {
                if (file.m_SafeReaderInUse)
                    return *(nested = BRUME_NEW(SafeReadTransfer, kMemSerialization)());
                if (file.m_SafeReader == nullptr)
                    file.m_SafeReader = BRUME_NEW(SafeReadTransfer, kMemSerialization)();
                file.m_SafeReaderInUse = true;
                return *file.m_SafeReader;
            }
            ~Lease()
            {
                if (nested != nullptr)
                    BRUME_DELETE(nested, kMemSerialization);
                else
                    file.m_SafeReaderInUse = false;
            }
        } lease{*this};
        SafeReadTransfer& transfer = lease.Take();
        BlockStreamReader& reader = transfer.Begin(*type.typeTree, int64_t(start), int64_t(size), options, object.GetMemoryLabel());
        if (type.readPlans == nullptr)
            type.readPlans = BRUME_NEW(SafeReadPlans, kMemSerialization)(kMemSerialization);
        transfer.SetPlans(type.readPlans);
        KeptBlockLease keep{*this, reader, depth.outermost};
        reader.InitRead(*m_Cache, start, size);
        reader.SetResourceImages(m_ResourceImages);
        object.ResetToDefaults();
        object.TransferTolerantRead(transfer);
        const int64_t read = int64_t(keep.End()) - int64_t(start);
        if (read > int64_t(size))
            ReportMismatchedSize(type.type, int64_t(size), read, object);
        if (readByTypeTree != nullptr)
            *readByTypeTree = true;
    }
    else if (type.typeTree != nullptr || !m_Swap)
    {
        StreamReadTransfer transfer(options, object.GetMemoryLabel());
        BlockStreamReader& reader = transfer.GetReader();
        KeptBlockLease keep{*this, reader, depth.outermost};
        reader.InitRead(*m_Cache, start, size);
        reader.SetResourceImages(m_ResourceImages);
        object.TransferRead(transfer);
        const int64_t read = int64_t(keep.End()) - int64_t(start);
        if (read != int64_t(size))
            ReportMismatchedSize(type.type, int64_t(size), read, object);
    }
    // Big-endian data without a type tree cannot be read at all.

    if (storedTree != nullptr)
        *storedTree = type.typeTree;
    if (m_Options & TransferOptions::BuiltinResourceFile)
        object.SetHideFlags(63);
}

void ReportMismatchedSize(const TypeRecord* type, int64_t expected, int64_t read, Object& object)
{
    const int32_t id = object.GetInstanceID();
    if (type != nullptr && type == TypeOf<MonoBehaviour>())
    {
        // The script's class name when its script is known (nothing is loaded).
        const core::string className =
            object.Is<MonoBehaviour>() ? static_cast<MonoBehaviour&>(object).GetScriptClassName() : core::string();
        const core::string script =
            className.empty() ? core::string("script unknown or not yet loaded") : FormatString("probably %s?", className.c_str());
        LOG_ERROR_OBJ(id,
                      "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but "
                      "expected %d bytes)\nDid you #ifdef BRUME_EDITOR a section of your serialized properties in any "
                      "of your scripts?",
                      script.c_str(), int(read), int(expected));
    }
    else if (type == nullptr)
        LOG_ERROR_OBJ(id, "Mismatched serialization in an unknown class. (Read %d bytes but expected %d bytes)", int(read),
                      int(expected));
    else if (type->factory != nullptr)
        LOG_ERROR_OBJ(id, "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      type->className, int(read), int(expected));
    else
        LOG_ERROR_OBJ(id, "Mismatched serialization in the unknown class with type id '%d'. (Read %d bytes but expected %d bytes)",
                      type->classID, int(read), int(expected));
}
