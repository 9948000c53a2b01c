#pragma once
// The one authority for engine objects that live in serialized files: a
// table of files opened on demand, the instance identifiers of their objects
// and the mapping back, the translation of the references stored in files,
// loading objects (on demand on the main thread, or in batches on the loading
// thread) and activating them on the main thread, streams and the release of
// files.
//
// Locks: the loading lock guards the file table, the identifiers and every
// read; the activation lock the queue of loaded objects waiting for
// activation. The loading lock is taken before the activation lock; the
// object registry's lock only inside them. Both are recursive. Operations
// that take `lockFlags` are told which locks their caller already holds.
#include <cstdint>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Threads/Mutex.h"
#include "serialize/ExternalFileReference.h"
#include "serialize/FileLocalReference.h"

class AfterLoadQueue;
class IdRemapper;
class Object;
class SerializedFile;
struct TypeRecord;

// A map between two file numbers, kept sorted by key.
class FileIndexMap
{
public:
    explicit FileIndexMap(MemLabelId label = kMemSerialization) : m_Pairs(label) {}
    bool Find(int32_t key, int32_t& value) const;
    // Replaces the value of an existing key.
    void Set(int32_t key, int32_t value);
    void Clear() { m_Pairs.clear_dealloc(); }
    size_t Size() const { return m_Pairs.size(); }

private:
    dynamic_array<std::pair<int32_t, int32_t>> m_Pairs;
};

struct PersistentFileEntry
{
    SerializedFile* file = nullptr;                  // one reference; null while not open
    dynamic_array<int64_t>* destroyedLocalIds = nullptr; // never loaded again
    // Result of the last attempt to open the file (SerializedFile::InitializeRead).
    int32_t loadResult = 0;
    // A file that could not be opened is not parsed again while its size and
    // modification time stay these, until it is closed.
    bool failureKept = false;
    uint64_t failedSize = 0;
    uint64_t failedModified = 0;
};

// An object made by loading and not yet activated.
struct ActivationEntry
{
    int32_t instanceID = 0;
    Object* object = nullptr;
    bool readComplete = false;  // data read and AfterLoadThreaded run
    bool readRequested = false; // clear for objects made only because a reference pointed at them
};

// Filled by the caller of a batch load.
struct LoadProgress
{
    typedef void (*ObjectLoadedFunction)(Object* object, void* userData);
    struct ObjectLoadedCallback
    {
        ObjectLoadedFunction function;
        void* userData;
    };

    float* progressOut = nullptr; // receives the progress after each object
    float progressScale = 1.0f;   // progress of a complete batch
    float total = 0.0f;           // objects the caller expects
    float current = 0.0f;
    dynamic_array<ObjectLoadedCallback> objectLoaded{kMemTempAlloc};

    void Step();
};

class PersistentManager
{
public:
    // Bits of `lockFlags`: locks the caller already holds.
    enum : uint32_t
    {
        kLoadingLock = 1,
        kActivationLock = 2,
    };
    // Options of LoadFileObjects.
    enum : uint32_t
    {
        // Identifiers from the preallocation window, objects not persistent.
        kTransientLoad = 1,
    };

    explicit PersistentManager(MemLabelId label);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    // --- the file table --------------------------------------------------
    virtual int32_t IndexOfFileReference(const ExternalFileReference& reference, bool create) = 0;
    // -1 when the path is unknown and `create` is false.
    virtual int32_t IndexOfPath(const core::string& path, bool create) = 0;
    // The path as first given; the index must be in the table.
    virtual core::string PathOfIndex(int32_t index) = 0;
    virtual ExternalFileReference FileReferenceOfIndex(int32_t index) = 0;

    // --- identifiers -----------------------------------------------------
    int32_t InstanceIdForPathAndLocalId(const core::string& path, int64_t localIdentifier);
    // The caller holds the loading lock.
    int32_t InstanceIdForFileObject(const FileObjectId& fileObject);
    bool FileObjectForInstanceId(int32_t instanceID, FileObjectId& out);
    // File index -1: the file being read.
    int32_t InstanceIdForLocalReference(int32_t fileIndex, const FileLocalReference& reference, uint32_t lockFlags);
    // {0, 0} for 0, unmapped identifiers, and while no file is being written.
    FileLocalReference LocalReferenceForInstanceId(int32_t instanceID);
    void ForgetPersistentObject(int32_t instanceID, bool destroyed);
    bool ForgetFileObjects(const core::string& path);
    // Adds the mapped objects of the file that are alive in the object registry.
    void LoadedObjectsOfFile(const core::string& path, dynamic_array<int32_t>& out);

    // --- classes and contents of files ------------------------------------
    const TypeRecord* ClassOfPersistentObject(int32_t instanceID);
    void ClassesOfPersistentObjects(const int32_t* instanceIDs, size_t count, dynamic_array<const TypeRecord*>& out);
    void ClassesAndFileObjectsOf(const int32_t* instanceIDs, size_t count, dynamic_array<const TypeRecord*>& classes,
                                 dynamic_array<FileObjectId>& fileObjects);
    const TypeRecord* ClassOfObjectInFile(const core::string& path, int64_t localIdentifier);
    void LocalIdsOfFile(const core::string& path, dynamic_array<int64_t>& out);
    void LocalIdsAndClassesOfFile(const core::string& path, dynamic_array<int64_t>& localIds,
                                  dynamic_array<const TypeRecord*>& classes);

    // --- files -----------------------------------------------------------
    // The caller holds the loading lock. The reference is valid until the
    // table grows.
    PersistentFileEntry& OpenFileEntry(int32_t index);
    SerializedFile* SerializedFileForIndex(int32_t index, uint32_t lockFlags);
    SerializedFile* SerializedFileForPath(const core::string& path, uint32_t lockFlags);
    // Null unless the file opens, holds the object and has not recorded it destroyed.
    SerializedFile* SerializedFileForObject(const FileObjectId& fileObject, uint32_t lockFlags);
    core::string LoadErrorMessage(const core::string& path);
    // An empty target removes the path's remap; a set remap stays until removed.
    void SetPathRemap(const core::string& path, const core::string& target);
    core::string ResolvePath(const core::string& path);

    // --- loading and activation (on demand, main thread) ------------------
    Object* LoadObjectById(int32_t instanceID);
    bool RereadObject(Object& object);
    bool IsPersistentObjectAvailable(int32_t instanceID);

    // --- loading thread --------------------------------------------------
    void LoadObjects(const int32_t* instanceIDs, int32_t count, LoadProgress& progress, bool sortByFile);
    // 0, or 1 when the file cannot be opened. A count of -1 loads every
    // object of the file (the arrays are then not used).
    int32_t LoadFileObjects(const core::string& path, const int64_t* localIds, int32_t* instanceIDs, int32_t count,
                            uint32_t options, LoadProgress& progress, uint32_t lockFlags);
    void QueuedIdsInActivationOrder(dynamic_array<int32_t>& out, uint32_t lockFlags);
    void MoveQueuedObjectsToQueue(const int32_t* instanceIDs, int32_t count, AfterLoadQueue& queue, uint32_t lockFlags);

    // --- activation (main thread) ----------------------------------------
    bool TryLockActivation() { return m_ActivationMutex.TryLock(); }
    // The caller holds the activation lock (TryLockActivation); it is released here.
    void ActivateQueuedObject(int32_t instanceID);
    void ActivateQueuedObjects(uint32_t lockFlags);
    void ActivateAllQueuedObjects();
    int32_t LoadFileAndActivate(const core::string& path);

    // --- any thread ------------------------------------------------------
    Object* ProduceReferencedObject(int32_t instanceID, uint32_t lockFlags);
    Object* FindCompletedQueuedObject(int32_t instanceID);
    Object* FindQueuedObject(int32_t instanceID, uint32_t lockFlags);
    void DiscardLoadedIds(int32_t* instanceIDs, int32_t count, uint32_t lockFlags);

    // --- streams and unloading -------------------------------------------
    bool OpenStreamFile(const core::string& path, const core::string& dataPath, uint32_t options, uint32_t offset, int64_t end);
    bool IsStreamFileOpen(const core::string& path);
    bool IsFileOpen(const core::string& path);
    void CloseFileByPath(const core::string& path, bool freeDestroyed);
    void ReleaseUnusedFiles();

    // --- locks -----------------------------------------------------------
    void LockManager(uint32_t flags);
    void UnlockManager(uint32_t flags);

protected:
    // Appends an empty entry and file number maps for a new file index.
    void AddFileEntry();
    MemLabelId GetMemoryLabel() const { return m_MemLabel; }
    Mutex& GetLoadingMutex() { return m_LoadingMutex; }

private:
    struct PendingLoad;

    void BuildFileIndexMaps(int32_t index);
    void ReleaseFileEntry(PersistentFileEntry& entry, bool freeDestroyed);
    void ReleaseFileAndMaps(int32_t index, bool freeDestroyed);
    static bool IsDestroyed(const PersistentFileEntry& entry, int64_t localIdentifier);
    int32_t FindPathRemap(const char* path, bool& found) const;

    // The queued object of the identifier, made when not queued yet; null
    // when it cannot be made.
    Object* QueueProducedObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, int32_t instanceID,
                                bool requested, uint32_t lockFlags);
    // A script component made from a file takes its script reference, and
    // its script's class when the script is in memory.
    void BindProducedScriptComponent(Object& object, int32_t fileIndex, const FileLocalReference& script,
                                     uint32_t lockFlags);
    // A script component's fields are read only once it knows its class: a
    // script asset not read yet is read before the component.
    void ReadScriptBeforeComponent(Object& object, int32_t fileIndex, bool persistent, uint32_t lockFlags);
    Object* LoadObjectFromFile(int32_t instanceID, const FileObjectId& fileObject, SerializedFile* file, bool persistent,
                               uint32_t lockFlags);
    void CompleteObjectRead(int32_t instanceID, Object& object, uint32_t lockFlags);
    Object* LoadObjectLocked(int32_t instanceID, uint32_t lockFlags);
    void LoadPendingReferencedObjects(uint32_t lockFlags);
    // The caller holds the activation lock.
    Object* TakeCompletedQueuedObject(int32_t instanceID);
    // Activates the read entries of the queue; false when none was.
    bool ActivateCompletedQueuedObjects();

    dynamic_array<PersistentFileEntry> m_Files;
    dynamic_array<FileIndexMap> m_GlobalToLocal;
    dynamic_array<FileIndexMap> m_LocalToGlobal;
    IdRemapper* m_Remapper;
    struct PathRemap
    {
        core::string path;
        core::string target;
    };
    dynamic_array<PathRemap> m_PathRemaps;
    int32_t m_LoadingFileIndex = -1;
    int32_t m_WritingFileIndex = -1;
    dynamic_array<core::string> m_StreamPaths; // sorted, byte order
    core::hash_map<int32_t, ActivationEntry> m_ActivationQueue;
    Mutex m_LoadingMutex;
    Mutex m_ActivationMutex;
    Mutex m_StreamPathsMutex;
    MemLabelId m_MemLabel;
};

// The process-wide manager (a PathNamePersistentManager); null before
// CreatePersistentManager and after DestroyPersistentManager.
PersistentManager* GetPersistentManager();
void CreatePersistentManager();
void DestroyPersistentManager();
