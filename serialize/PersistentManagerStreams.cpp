// The persistent manager: files opened explicitly as streams (the serialized
// files inside asset bundles), and the release of files. Releasing a file
// keeps its index, path, load result and the identifiers of its objects; the
// next need opens it again.
#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/FileUtilities.h"
#include "Runtime/Logging/LogAssert.h"
#include "serialize/PersistentManager.h"
#include "serialize/PersistentManagerLock.h"
#include "serialize/SerializedFile.h"

namespace
{
// Stream paths compare byte by byte, unlike the file table.
dynamic_array<core::string>::iterator FindStreamPath(dynamic_array<core::string>& paths, const core::string& path)
{
    return std::lower_bound(paths.begin(), paths.end(), path);
}
}

void PersistentManager::ReleaseFileEntry(PersistentFileEntry& entry, bool freeDestroyed)
{
    entry.failureKept = false;
    if (freeDestroyed)
    {
        BRUME_DELETE(entry.destroyedLocalIds, kMemSerialization);
        entry.destroyedLocalIds = nullptr;
    }
    if (entry.file != nullptr)
    {
        entry.file->Release();
        entry.file = nullptr;
    }
}

void PersistentManager::ReleaseFileAndMaps(int32_t index, bool freeDestroyed)
{
    ReleaseFileEntry(m_Files[index], freeDestroyed);
    m_GlobalToLocal[index].Clear();
    m_LocalToGlobal[index].Clear();
}

bool PersistentManager::OpenStreamFile(const core::string& path, const core::string& dataPath, uint32_t options,
                                       uint32_t offset, int64_t end)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t index = IndexOfPath(path, true);
    if (m_Files[index].file != nullptr)
    {
        LogFormatted(LogMode::kError, 0, 2432, "Tryng to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(dataPath.c_str()))
        return false;
    SerializedFile* file = BRUME_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    const int32_t result = file->InitializeRead(dataPath.c_str(), ResourceImageGroup(), SerializedFile::kCacheBlockSize, false,
                                                options, offset, end);
    m_Files[index].loadResult = result;
    if (result != SerializedFile::kOpened)
    {
        file->Release();
        return false;
    }
    m_Files[index].file = file;
    file->SetIsStream(true);
    BuildFileIndexMaps(index);
    Mutex::AutoLock streams(m_StreamPathsMutex);
    auto at = FindStreamPath(m_StreamPaths, path);
    if (at == m_StreamPaths.end() || *at != path)
        m_StreamPaths.insert(at, core::string(path, m_MemLabel));
    return true;
}

bool PersistentManager::IsStreamFileOpen(const core::string& path)
{
    Mutex::AutoLock streams(m_StreamPathsMutex);
    auto at = FindStreamPath(m_StreamPaths, path);
    return at != m_StreamPaths.end() && *at == path;
}

bool PersistentManager::IsFileOpen(const core::string& path)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t index = IndexOfPath(path, false);
    return index != -1 && m_Files[index].file != nullptr;
}

void PersistentManager::CloseFileByPath(const core::string& path, bool freeDestroyed)
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    const int32_t index = IndexOfPath(path, false);
    if (index == -1)
        return;
    // Closing a file that failed to open forgets the failure.
    m_Files[index].failureKept = false;
    if (m_Files[index].file == nullptr)
        return;
    ReleaseFileAndMaps(index, freeDestroyed);
    Mutex::AutoLock streams(m_StreamPathsMutex);
    auto at = FindStreamPath(m_StreamPaths, path);
    if (at != m_StreamPaths.end() && *at == path)
        m_StreamPaths.erase(at);
}

void PersistentManager::ReleaseUnusedFiles()
{
    PersistentManagerLock lock(*this, kLoadingLock, 0);
    int32_t kept = 0, released = 0;
    for (size_t i = 0; i < m_Files.size(); ++i)
    {
        const PersistentFileEntry& entry = m_Files[i];
        if (entry.file == nullptr)
            continue;
        // Destroyed objects are recorded with their open file: releasing it
        // would let them load again.
        if (entry.file->IsStream() || (entry.destroyedLocalIds != nullptr && !entry.destroyedLocalIds->empty()))
        {
            ++kept;
            continue;
        }
        ReleaseFileAndMaps(int32_t(i), true);
        ++released;
    }
    ConsolePrintf("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", released, kept);
}
