// The persistent manager's identifiers, file table, files opened on demand
// and locks. Loading and activation: PersistentManagerLoading.cpp; streams
// and the release of files: PersistentManagerStreams.cpp.
#include "serialize/PersistentManager.h"

#include <algorithm>
#include <limits>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/File/FileEntry.h"
#include "Runtime/File/FileSystemHandler.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/File/ResourceImage.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/StringUtility.h"
#include "serialize/ConversionRegistry.h"
#include "serialize/IdRemapper.h"
#include "serialize/PathNamePersistentManager.h"
#include "serialize/PersistentManagerLock.h"
#include "serialize/SerializedFile.h"
#include "serialize/TransferOptions.h"

namespace
{
PersistentManager* g_Manager = nullptr;

bool IsBuiltinResourcePath(const core::string& name)
{
    return StringCompareIgnoreCase(name.c_str(), "library/brume default resources") == 0 ||
           StringCompareIgnoreCase(name.c_str(), "library/brume editor resources") == 0;
}
}

// ---------------------------------------------------------------- FileIndexMap

bool FileIndexMap::Find(int32_t key, int32_t& value) const
{
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                               [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (it == m_Pairs.end() || it->first != key)
        return false;
    value = it->second;
    return true;
}

void FileIndexMap::Set(int32_t key, int32_t value)
{
    auto it = std::lower_bound(m_Pairs.begin(), m_Pairs.end(), key,
                               [](const std::pair<int32_t, int32_t>& pair, int32_t k) { return pair.first < k; });
    if (it != m_Pairs.end() && it->first == key)
        it->second = value;
    else
        m_Pairs.insert(it, std::make_pair(key, value));
}

void LoadProgress::Step()
{
    current = std::min(current + 1.0f, total);
    if (progressOut != nullptr)
        *progressOut = total == 0.0f ? 1.0f : current * progressScale / total;
}

// ---------------------------------------------------------------- lifetime

PersistentManager::PersistentManager(MemLabelId label)
    : m_Files(label), m_GlobalToLocal(label), m_LocalToGlobal(label), m_PathRemaps(label), m_StreamPaths(label),
      m_ActivationQueue(label), m_MemLabel(label)
{
    m_Remapper = BRUME_NEW(IdRemapper, kMemSerialization)();
}

PersistentManager::~PersistentManager()
{
    Mutex::AutoLock lock(m_LoadingMutex);
    for (PersistentFileEntry& entry : m_Files)
        ReleaseFileEntry(entry, true);
    BRUME_DELETE(m_Remapper, kMemSerialization);
    // Objects made but never activated are reachable from nowhere else.
    for (auto& queued : m_ActivationQueue)
        Object::DeleteUnregistered(queued.second.object);
    m_ActivationQueue.clear();
}

PersistentManager* GetPersistentManager()
{
    return g_Manager;
}

void CreatePersistentManager()
{
    if (g_Manager != nullptr)
        return;
    g_Manager = BRUME_NEW(PathNamePersistentManager, kMemManager)(kMemManager);
    RegisterConversions();
}

void DestroyPersistentManager()
{
    BRUME_DELETE(g_Manager, kMemManager);
    g_Manager = nullptr;
}

// ---------------------------------------------------------------- locks

void PersistentManager::LockManager(uint32_t flags)
{
    if (flags & kLoadingLock)
        m_LoadingMutex.Lock();
    if (flags & kActivationLock)
        m_ActivationMutex.Lock();
}

void PersistentManager::UnlockManager(uint32_t flags)
{
    if (flags & kActivationLock)
        m_ActivationMutex.Unlock();
    if (flags & kLoadingLock)
        m_LoadingMutex.Unlock();
}

// ---------------------------------------------------------------- file table

void PersistentManager::AddFileEntry()
{
    Mutex::AutoLock lock(m_LoadingMutex);
    m_Files.push_back(PersistentFileEntry());
    m_GlobalToLocal.push_back(FileIndexMap(m_MemLabel));
    m_LocalToGlobal.push_back(FileIndexMap(m_MemLabel));
}

namespace
{
// What tells a changed file from the one that failed: its size and, where
// the file system records one, its modification time.
void SizeAndModificationTime(const core::string& path, uint64_t& size, uint64_t& modified)
{
    FileEntry entry(PathToAbsolutePath(path.c_str()));
    size = entry.HasOwner() ? entry.Size() : 0;
    modified = entry.HasOwner() ? entry.owner->GetLastModified(entry) : 0;
}
} // namespace

PersistentFileEntry& PersistentManager::OpenFileEntry(int32_t index)
{
    BRUME_ASSERT(index >= 0 && size_t(index) < m_Files.size());
    if (m_Files[index].file != nullptr)
        return m_Files[index];
    const core::string name = PathOfIndex(index);
    if (name.empty())
        return m_Files[index];
    const core::string target = ResolvePath(name);
    if (!IsFileCreated(target.c_str()))
        return m_Files[index];
    uint64_t size = 0, modified = 0;
    SizeAndModificationTime(target, size, modified);
    PersistentFileEntry& known = m_Files[index];
    if (known.failureKept && known.failedSize == size && known.failedModified == modified)
        return known;
    known.failureKept = false;

    const uint32_t options = IsBuiltinResourcePath(name) ? uint32_t(TransferOptions::BuiltinResourceFile) : 0u;
    SerializedFile* file = BRUME_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    // Companion files with data the objects point into, read whole.
    ResourceImageGroup images;
    static const char* const kImageExtensions[] = {"resG", "res"};
    for (int slot = 0; slot < 2; ++slot)
    {
        core::string companion = target;
        companion.append(".");
        companion.append(kImageExtensions[slot]);
        if (IsFileCreated(companion.c_str()))
            images.images[slot] = BRUME_NEW(ResourceImage, kMemResource)(companion.c_str());
    }
    const int32_t result = file->InitializeRead(target.c_str(), images, SerializedFile::kCacheBlockSize, false, options, 0, -1);
    m_Files[index].loadResult = result;
    if (result != SerializedFile::kOpened)
    {
        file->Release();
        m_Files[index].failureKept = true;
        m_Files[index].failedSize = size;
        m_Files[index].failedModified = modified;
        return m_Files[index];
    }
    m_Files[index].file = file;
    BuildFileIndexMaps(index);
    // Building may have added files: the array may have moved.
    return m_Files[index];
}

void PersistentManager::BuildFileIndexMaps(int32_t index)
{
    SerializedFile* file = m_Files[index].file;
    const dynamic_array<ExternalFileReference>& externals = file->GetExternalRefs();
    for (size_t i = 0; i < externals.size(); ++i)
    {
        const int32_t global = IndexOfFileReference(externals[i], true);
        m_GlobalToLocal[index].Set(global, int32_t(i + 1));
        m_LocalToGlobal[index].Set(int32_t(i + 1), global);
    }
    m_GlobalToLocal[index].Set(index, 0);
    m_LocalToGlobal[index].Set(0, index);
}

bool PersistentManager::IsDestroyed(const PersistentFileEntry& entry, int64_t localIdentifier)
{
    if (entry.destroyedLocalIds == nullptr)
        return false;
    const dynamic_array<int64_t>& ids = *entry.destroyedLocalIds;
    return std::find(ids.begin(), ids.end(), localIdentifier) != ids.end();
}

SerializedFile* PersistentManager::SerializedFileForIndex(int32_t index, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    if (index < 0 || size_t(index) >= m_Files.size())
        return nullptr;
    return OpenFileEntry(index).file;
}

SerializedFile* PersistentManager::SerializedFileForPath(const core::string& path, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    return SerializedFileForIndex(IndexOfPath(path, true), lockFlags | kLoadingLock);
}

SerializedFile* PersistentManager::SerializedFileForObject(const FileObjectId& fileObject, uint32_t lockFlags)
{
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    SerializedFile* file = SerializedFileForIndex(fileObject.serializedFileIndex, lockFlags | kLoadingLock);
    if (file == nullptr || !file->HasObject(fileObject.localIdentifier) ||
        IsDestroyed(m_Files[fileObject.serializedFileIndex], fileObject.localIdentifier))
        return nullptr;
    return file;
}

core::string PersistentManager::LoadErrorMessage(const core::string& path)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t result = OpenFileEntry(IndexOfPath(path, true)).loadResult;
    if (result == SerializedFile::kVersionTooNew)
        return FormatString("Failed to load '%s' because its serialized file version is higher than what this version of "
                            "Brume supports.",
                            path.c_str());
    if (result == SerializedFile::kFailed)
        return FormatString("Unknown error occurred while loading '%s'.", path.c_str());
    return core::string();
}

int32_t PersistentManager::FindPathRemap(const char* path, bool& found) const
{
    auto it = std::lower_bound(m_PathRemaps.begin(), m_PathRemaps.end(), path, [](const PathRemap& remap, const char* p) {
        return StringCompareIgnoreCase(remap.path.c_str(), p) < 0;
    });
    found = it != m_PathRemaps.end() && StringCompareIgnoreCase(it->path.c_str(), path) == 0;
    return int32_t(it - m_PathRemaps.begin());
}

void PersistentManager::SetPathRemap(const core::string& path, const core::string& target)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    bool found;
    const int32_t at = FindPathRemap(path.c_str(), found);
    if (target.empty())
    {
        if (found)
            m_PathRemaps.erase(m_PathRemaps.begin() + at);
        return;
    }
    if (!found)
        m_PathRemaps.insert(m_PathRemaps.begin() + at, PathRemap{core::string(path, m_MemLabel), core::string(target, m_MemLabel)});
}

core::string PersistentManager::ResolvePath(const core::string& path)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    bool found;
    const int32_t at = FindPathRemap(path.c_str(), found);
    if (found)
        return m_PathRemaps[at].target;
    return PathToAbsolutePath(path.c_str());
}

// ---------------------------------------------------------------- identifiers

int32_t PersistentManager::InstanceIdForPathAndLocalId(const core::string& path, int64_t localIdentifier)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    return InstanceIdForFileObject(FileObjectId{IndexOfPath(path, true), localIdentifier});
}

int32_t PersistentManager::InstanceIdForFileObject(const FileObjectId& fileObject)
{
    return m_Remapper->InstanceIdFor(fileObject);
}

bool PersistentManager::FileObjectForInstanceId(int32_t instanceID, FileObjectId& out)
{
    return m_Remapper->FileObjectFor(instanceID, out);
}

int32_t PersistentManager::InstanceIdForLocalReference(int32_t fileIndex, const FileLocalReference& reference, uint32_t lockFlags)
{
    if (reference.pathID == 0)
        return 0;
    PersistentManagerLock lock(*this, kLoadingLock, lockFlags);
    const int32_t file = fileIndex == -1 ? m_LoadingFileIndex : fileIndex;
    // No file being read, or an index outside the table: nothing to resolve against.
    if (file < 0 || size_t(file) >= m_Files.size())
        return 0;
    int32_t global = file;
    if (reference.fileID != 0 && !m_LocalToGlobal[file].Find(reference.fileID, global))
        return 0;
    return InstanceIdForFileObject(FileObjectId{global, reference.pathID});
}

FileLocalReference PersistentManager::LocalReferenceForInstanceId(int32_t instanceID)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    FileObjectId fileObject;
    if (instanceID == 0 || !FileObjectForInstanceId(instanceID, fileObject))
        return FileLocalReference{0, 0};
    // Only a file being written can name other files.
    const int32_t writing = m_WritingFileIndex;
    if (writing < 0 || size_t(writing) >= m_Files.size() || m_Files[writing].file == nullptr)
        return FileLocalReference{0, 0};
    int32_t local;
    if (!m_GlobalToLocal[writing].Find(fileObject.serializedFileIndex, local))
    {
        SerializedFile* file = m_Files[writing].file;
        file->AddExternalRef(FileReferenceOfIndex(fileObject.serializedFileIndex));
        local = int32_t(file->GetExternalRefs().size());
        m_GlobalToLocal[writing].Set(fileObject.serializedFileIndex, local);
        m_LocalToGlobal[writing].Set(local, fileObject.serializedFileIndex);
    }
    return FileLocalReference{local, fileObject.localIdentifier};
}

void PersistentManager::ForgetPersistentObject(int32_t instanceID, bool destroyed)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    Object* alive = nullptr;
    if (ObjectRegistry* registry = ObjectRegistry::Get())
    {
        Mutex::AutoLock registryLock(registry->GetLock());
        alive = registry->Find(instanceID);
    }
    if (alive != nullptr && !alive->IsPersistent())
        return;
    FileObjectId fileObject;
    if (destroyed && FileObjectForInstanceId(instanceID, fileObject) && fileObject.serializedFileIndex >= 0 &&
        size_t(fileObject.serializedFileIndex) < m_Files.size())
    {
        PersistentFileEntry& entry = OpenFileEntry(fileObject.serializedFileIndex);
        if (entry.file != nullptr)
        {
            if (entry.destroyedLocalIds == nullptr)
                entry.destroyedLocalIds = BRUME_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
            entry.destroyedLocalIds->push_back(fileObject.localIdentifier);
        }
    }
    m_Remapper->RemoveMapping(instanceID);
    if (alive != nullptr)
        alive->SetIsPersistent(false);
}

bool PersistentManager::ForgetFileObjects(const core::string& path)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t index = IndexOfPath(path, false);
    if (index == -1)
        return false;
    m_Remapper->RemoveFile(index);
    return true;
}

void PersistentManager::LoadedObjectsOfFile(const core::string& path, dynamic_array<int32_t>& out)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t index = IndexOfPath(path, false);
    ObjectRegistry* registry = ObjectRegistry::Get();
    if (index == -1 || registry == nullptr)
        return;
    const auto& mapped = m_Remapper->FileObjectToId();
    Mutex::AutoLock registryLock(registry->GetLock());
    for (auto it = mapped.lower_bound(FileObjectId{index, std::numeric_limits<int64_t>::min()}); it != mapped.end() && it->first.serializedFileIndex == index; ++it)
    {
        if (registry->Find(it->second) == nullptr)
            continue;
        auto at = std::lower_bound(out.begin(), out.end(), it->second);
        if (at == out.end() || *at != it->second)
            out.insert(at, it->second);
    }
}

// ---------------------------------------------------------------- classes and contents

const TypeRecord* PersistentManager::ClassOfPersistentObject(int32_t instanceID)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    FileObjectId fileObject;
    if (!FileObjectForInstanceId(instanceID, fileObject))
        return nullptr;
    SerializedFile* file = SerializedFileForIndex(fileObject.serializedFileIndex, kLoadingLock);
    return file != nullptr ? file->GetClassOfObject(fileObject.localIdentifier) : nullptr;
}

void PersistentManager::ClassesOfPersistentObjects(const int32_t* instanceIDs, size_t count, dynamic_array<const TypeRecord*>& out)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    for (size_t i = 0; i < count; ++i)
        out.push_back(ClassOfPersistentObject(instanceIDs[i]));
}

void PersistentManager::ClassesAndFileObjectsOf(const int32_t* instanceIDs, size_t count, dynamic_array<const TypeRecord*>& classes,
                                                dynamic_array<FileObjectId>& fileObjects)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    for (size_t i = 0; i < count; ++i)
    {
        classes.push_back(ClassOfPersistentObject(instanceIDs[i]));
        FileObjectId fileObject;
        FileObjectForInstanceId(instanceIDs[i], fileObject);
        fileObjects.push_back(fileObject);
    }
}

const TypeRecord* PersistentManager::ClassOfObjectInFile(const core::string& path, int64_t localIdentifier)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    SerializedFile* file = SerializedFileForIndex(IndexOfPath(path, true), kLoadingLock);
    return file != nullptr ? file->GetClassOfObject(localIdentifier) : nullptr;
}

void PersistentManager::LocalIdsOfFile(const core::string& path, dynamic_array<int64_t>& out)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t index = IndexOfPath(path, true);
    const PersistentFileEntry& entry = OpenFileEntry(index);
    if (entry.file == nullptr)
        return;
    const size_t first = out.size();
    entry.file->GetLoadableObjectIds(out);
    auto kept = std::remove_if(out.begin() + first, out.end(), [&](int64_t id) { return IsDestroyed(entry, id); });
    out.erase(kept, out.end());
}

void PersistentManager::LocalIdsAndClassesOfFile(const core::string& path, dynamic_array<int64_t>& localIds,
                                                 dynamic_array<const TypeRecord*>& classes)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const size_t first = localIds.size();
    LocalIdsOfFile(path, localIds);
    SerializedFile* file = SerializedFileForIndex(IndexOfPath(path, true), kLoadingLock);
    for (size_t i = first; i < localIds.size(); ++i)
        classes.push_back(file->GetClassOfObject(localIds[i]));
}
