#pragma once
// One open serialized file: the header and the whole metadata block are read
// and checked when it is opened (types with their stored type trees, the
// object table, script types, external references); object data stays in
// the file and is read object by object through a block cache. Owned and
// used by the persistent manager under its loading lock.
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/BlockStreamReader.h"
#include "Runtime/Utilities/Hash128.h"
#include "serialize/ExternalFileReference.h"
#include "serialize/FileLocalReference.h"

class CacheReaderBase;
class Object;
class TypeKeyIndex;
class TypeTree;
class SafeReadPlans;
class SafeReadTransfer;
struct TypeRecord;

// A type of the file's objects.
struct SerializedType
{
    const TypeRecord* type = nullptr; // null for class identifier -1
    Hash128 scriptID;
    Hash128 oldTypeHash;
    bool isStrippedType = false;
    // False when the class was taken from an object record (old files); the
    // stored tree is then never compared with the running one.
    bool classVerified = true;
    int16_t scriptTypeIndex = -1;
    TypeTree* typeTree = nullptr; // owned; null when the file has no type trees
    // -1 not compared yet, 0 the stored tree equals the running one, 1 it differs.
    int32_t equalState = -1;
    // How this type's objects are read by the stored tree; owned, made on the
    // first such read (objects of one file are read one at a time).
    SafeReadPlans* readPlans = nullptr;
};

struct ObjectInfo
{
    int64_t pathID;
    uint32_t byteStart; // in the serialized file, dataOffset included
    uint32_t byteSize;
    uint32_t typeIndex;
};

class SerializedFile
{
public:
    // Results of InitializeRead.
    enum : int32_t
    {
        kOpened = 0,
        kVersionTooNew = 1,
        kFileTooLarge = 2,
        kFailed = -1,
    };
    static constexpr uint32_t kCurrentVersion = 17;
    static constexpr uint32_t kOldestVersion = 2;
    // Block size the persistent manager reads files with.
    static constexpr uint64_t kCacheBlockSize = 7168;

    // Reference count 1.
    explicit SerializedFile(MemLabelId label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // `resourceImages` is taken over. An end offset of -1 is the end of the
    // underlying file.
    int32_t InitializeRead(const char* path, const ResourceImageGroup& resourceImages, uint64_t cacheBlockSize,
                           bool readAhead, uint32_t options, uint32_t readOffset, int64_t endOffset);

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last release destroys the file.
    void Release();

    bool HasObject(int64_t pathID) const { return FindObject(pathID) != nullptr; }
    // Null when the object is not in the file.
    const TypeRecord* GetClassOfObject(int64_t pathID) const;
    // Appends, in table order, the objects whose class can be produced.
    void GetLoadableObjectIds(dynamic_array<int64_t>& out) const;
    int64_t GetHighestObjectId() const;
    // False when absent. A type without script gives {-1, 0}.
    bool GetObjectInfo(int64_t pathID, const TypeRecord*& type, FileLocalReference& script, MemLabelId& label) const;

    // Reads the object's data into `object`, of the object's class. Mode 1
    // (the persistent manager's) adds NoReferenceLoading.
    void ReadObject(int64_t pathID, int mode, bool persistent, const TypeTree** storedTree, bool* readByTypeTree,
                    Object& object);

    void AddExternalRef(const ExternalFileReference& reference);
    int32_t FindOrCreateType(const TypeRecord* type, bool stripped, int16_t scriptTypeIndex, int32_t sourceTypeIndex);

    // --- what the persistent manager reads ---------------------------------
    const dynamic_array<ExternalFileReference>& GetExternalRefs() const { return m_Externals; }
    const dynamic_array<SerializedType>& GetTypes() const { return m_Types; }
    const dynamic_array<ObjectInfo>& GetObjects() const { return m_Objects; }
    const dynamic_array<FileLocalReference>& GetScriptTypes() const { return m_ScriptTypes; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsBigEndian() const { return m_Swap; }
    bool HasTypeTrees() const { return m_EnableTypeTree; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    uint32_t GetFormatVersion() const { return m_Version; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    // Mark of a file opened as a stream (never released as unused).
    bool IsStream() const { return m_IsStream; }
    void SetIsStream(bool stream) { m_IsStream = stream; }

private:
    ~SerializedFile();
    friend class MetadataParser;
    template<typename T>
    friend void BrumeDeleteWithLabel(T* ptr, MemLabelId label);

    int32_t ReadHeaderAndMetadata();
    void RemapClasses();
    const ObjectInfo* FindObject(int64_t pathID) const;

    dynamic_array<SerializedType> m_Types;
    MemLabelId m_Label;
    uint32_t m_ReadOffset = 0;
    uint64_t m_EndOffset = 0;
    dynamic_array<ObjectInfo> m_Objects;
    bool m_Swap = false;
    bool m_IsStream = false;
    uint32_t m_Options = 0;
    bool m_EnableTypeTree = true;
    int32_t m_TargetPlatform = -2;
    dynamic_array<FileLocalReference> m_ScriptTypes;
    dynamic_array<ExternalFileReference> m_Externals;
    CacheReaderBase* m_Cache = nullptr; // owned
    // The reader by stored trees, kept between objects (owned); a read that
    // starts while it is in use (an object resolved while another is read)
    // takes one of its own.
    SafeReadTransfer* m_SafeReader = nullptr;
    bool m_SafeReaderInUse = false;
    // The block the last streamed read ended in, kept acquired: objects lie
    // one after the other, so the next one mostly starts in it. Kept only
    // while no other read goes through the cache.
    BlockStreamReader m_KeptBlock;
    int32_t m_ReadDepth = 0; // reads of objects in progress (nested ones too)
    bool m_KeptBlockDisturbed = false; // a read nested in the one holding it
    ResourceImageGroup m_ResourceImages; // owned
    std::atomic<int32_t> m_RefCount{1};
    uint32_t m_Version = 0;
    core::string m_EngineVersion;
    TypeKeyIndex* m_TypeKeys = nullptr; // borrowed while the file opens
};

// Logs that an object read other than its stored size.
void ReportMismatchedSize(const TypeRecord* type, int64_t expected, int64_t read, Object& object);
