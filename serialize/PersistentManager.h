#pragma once
// Seam until serialized files and the persistent manager land: the calls the
// object model makes, over an in-memory stand-in whose "files" are lists of
// (local identifier, class) entries. Loading an entry produces an object of
// that class with the entry's instance id. Replaced by the real manager.
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Containers/basic_string.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Containers/hash_map.h"
#include "Runtime/Threads/Mutex.h"

class PersistentManager
{
public:
    PersistentManager();
    ~PersistentManager();

    // mode 0 forgets the id's file link; mode 1 also drops the object from
    // its file's list. An object in memory loses its persistent bit.
    void MakeObjectUnpersistent(int32_t instanceID, int mode);
    // The id of (path, local identifier), made when new (positive).
    int32_t GetInstanceIdForPath(const core::string& path, int64_t localIdentifier);
    // Loads the object of a file id; null when no file holds it.
    Object* LoadObjectById(int32_t instanceID);
    Object* FindOrLoadLocked(int32_t instanceID, uint32_t lockFlags);
    // Objects produced by the loading thread and not yet integrated: none in
    // the stand-in.
    Object* FindLoadedNotIntegrated(int32_t instanceID);
    bool IsStoredObjectOfConcreteClass(int32_t instanceID);
    SerializedObjectIdentifier PersistentIdFromInstanceIdImpl(int32_t instanceID);
    int32_t InstanceIdFromPersistentIdImpl(int32_t fileIndex, int64_t localIdentifier);
    void LoadObjects(const int32_t* instanceIDs, int32_t count);
    // 0 on success.
    int LoadFileCompletely(const core::string& path);

    // Stand-in file content.
    void AddStoredObject(const core::string& path, int64_t localIdentifier, const TypeRecord* type);
    void ClearStoredFiles();

private:
    struct FileEntry
    {
        int32_t fileIndex;
        int64_t localIdentifier;
        const TypeRecord* type;
    };
    int32_t FileIndexForPath(const core::string& path);
    const FileEntry* FindEntry(SerializedObjectIdentifier id) const;

    Mutex m_Mutex;
    dynamic_array<core::string> m_Files;
    dynamic_array<FileEntry> m_Entries;
    // instance id <-> (file index, local identifier)
    core::hash_map<int32_t, SerializedObjectIdentifier> m_IdToPersistent;
    int32_t m_NextInstanceID = 2;
};

PersistentManager& GetPersistentManager();
