#include "Runtime/File/Archive/ArchiveFileSystem.h"

#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/File/Archive/ArchiveReadFile.h"
#include "Runtime/File/Archive/ArchiveStorageReader.h"
#include "Runtime/File/FileList.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
bool HasPrefix(const char* text, const core::string& prefix)
{
    return strncmp(text, prefix.c_str(), prefix.size()) == 0;
}

// The enumeration filters archives honour, tested on the last component.
bool SkipsName(uint32_t filter, const char* name, bool isDirectory)
{
    if ((filter & FileListFilter::kSkipVisibleFiles) && !isDirectory)
        return true;
    if ((filter & FileListFilter::kSkipVisibleFolders) && isDirectory)
        return true;
    const size_t length = strlen(name);
    if ((filter & FileListFilter::kSkipIgnored) &&
        (name[0] == '.' || strcmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~')))
        return true;
    if ((filter & FileListFilter::kSkipTempFiles) && !isDirectory && length >= 4 &&
        strcmp(name + length - 4, ".tmp") == 0)
        return true;
    return false;
}
} // namespace

ArchiveFileSystem::ArchiveFileSystem(MemLabelId label, const char* root)
    : m_Label(label), m_Root(root ? root : "", label), m_MountedReaders(label), m_ReadersByPath(label)
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    for (auto& pair : m_ReadersByPath)
        pair.second->Release();
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPoint)
{
    ArchiveStorageReader* reader = BRUME_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    FileEntry entry(archivePath);
    if (reader->ReadHeader(entry, 0, true) != kArchiveReadSuccess)
    {
        reader->Release();
        return false;
    }
    reader->SetMountPoint(mountPoint);
    bool mounted;
    {
        Mutex::AutoLock lock(m_Mutex);
        const core::string key(archivePath, kMemFile);
        mounted = m_ReadersByPath.insert(key, reader).second;
        if (mounted)
        {
            reader->SetArchiveFolder(DeleteLastPathNameComponent(archivePath));
            m_MountedReaders.push_back(reader);
            InsertNodes(reader);
        }
    }
    // Files are reopened on demand: a mounted archive holds no descriptor.
    // Released outside the lock: see Open.
    reader->ReleaseFile();
    if (!mounted)
        reader->Release();
    return mounted;
}

void ArchiveFileSystem::InsertNodes(ArchiveStorageReader* reader)
{
    for (const ArchiveNode& node : reader->GetNodes())
    {
        core::string key(reader->GetMountPoint(), kMemFile);
        key.append(node.path);
        m_Nodes[key] = NodeRef{reader, &node};
    }
}

bool ArchiveFileSystem::AddReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MountedReaders.push_back(reader);
    InsertNodes(reader);
    return true;
}

bool ArchiveFileSystem::RemoveReader(ArchiveStorageReader* reader)
{
    Mutex::AutoLock lock(m_Mutex);
    for (size_t i = 0; i < m_MountedReaders.size(); ++i)
    {
        if (m_MountedReaders[i] != reader)
            continue;
        // The key goes whichever reader it maps to now.
        for (const ArchiveNode& node : reader->GetNodes())
        {
            core::string key(reader->GetMountPoint(), kMemFile);
            key.append(node.path);
            m_Nodes.erase(key);
        }
        m_MountedReaders.erase(m_MountedReaders.begin() + i);
        break;
    }
    return true;
}

bool ArchiveFileSystem::HasReaders()
{
    Mutex::AutoLock lock(m_Mutex);
    return !m_MountedReaders.empty();
}

const char* ArchiveFileSystem::SkipArchivePrefix(const char* path)
{
    if (HasPrefix(path, m_Root))
        return path + m_Root.size();
    for (ArchiveStorageReader* reader : m_MountedReaders)
    {
        if (HasPrefix(path, reader->GetArchiveFolder()))
            return path + reader->GetArchiveFolder().size();
    }
    return nullptr;
}

core::string ArchiveFileSystem::ResolveKey(const char* path)
{
    const char* rest = SkipArchivePrefix(path);
    if (rest == nullptr)
        rest = path;
    if (*rest == '/')
        ++rest;
    return core::string(rest, kMemFile);
}

bool ArchiveFileSystem::StartsWithArchivePrefix(const char* path)
{
    Mutex::AutoLock lock(m_Mutex);
    return SkipArchivePrefix(path) != nullptr;
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path)
{
    NodeMap::const_iterator found = m_Nodes.find(ResolveKey(path));
    return found == m_Nodes.end() ? nullptr : &found->second;
}

bool ArchiveFileSystem::Open(FileEntry& entry, FileMode mode, uint32_t)
{
    if (mode != FileMode::Read)
        return false;
    ArchiveReadFile* file;
    ArchiveStorageReader* reader;
    {
        Mutex::AutoLock lock(m_Mutex);
        const NodeRef* ref = FindNode(entry.path);
        if (ref == nullptr)
            return false;
        // The read file holds a reference: the reader outlives an unmount.
        file = BRUME_NEW(ArchiveReadFile, m_Label)(ref->reader, ref->node);
        reader = ref->reader;
    }
    // One lock order everywhere: a reader's file lock, then this handler's.
    // Opening the archive's file can come back here (the player data archive
    // is asked for every path), so the reader is never entered with this
    // handler's lock held.
    reader->AcquireFile();
    return AdoptOpenFile(entry, file, m_Label);
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    ArchiveReadFile* file = static_cast<ArchiveReadFile*>(OpenFile(entry));
    if (file == nullptr)
        return false;
    BRUME_DELETE(file, m_Label);
    entry.lastError = FileError::None;
    entry.handle = nullptr;
    return true;
}

uint64_t ArchiveFileSystem::Size(FileEntry& entry)
{
    if (IFile* file = OpenFile(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* ref = FindNode(entry.path);
    return ref != nullptr ? ref->node->size : 0;
}

bool ArchiveFileSystem::CanHandlePath(const char* path)
{
    return StartsWithArchivePrefix(path);
}

core::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return PathAppendComponent(m_Root.c_str(), path);
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return StartsWithArchivePrefix(path);
}

void ArchiveFileSystem::AttachEntry(FileEntry& entry)
{
    entry.owner = this;
    entry.ioHandler = this;
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, core::string& out)
{
    out = DeleteLastPathNameComponent(path);
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(out.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    const NodeRef* ref = FindNode(entry.path);
    return ref != nullptr && (ref->node->flags & NodeFlag_Directory) != 0;
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(entry.path) != nullptr;
}

bool ArchiveFileSystem::GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size)
{
    NodeRef ref;
    {
        Mutex::AutoLock lock(m_Mutex);
        const NodeRef* found = FindNode(entry.path);
        if (found == nullptr)
            return false;
        ref = *found;
    }
    return ref.reader->GetStorageLocation(*ref.node, filePath, offset, size);
}

bool ArchiveFileSystem::Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t*, uint32_t filter)
{
    // Resolving walks the mounted readers: under the lock, like the walk.
    Mutex::AutoLock lock(m_Mutex);
    const bool absolute = SkipArchivePrefix(folder.path) != nullptr;
    core::string directory = ResolveKey(folder.path);
    if (!directory.empty() && directory.back() == '/')
        directory.pop_back();

    NodeMap::const_iterator it;
    if (directory.empty())
    {
        it = m_Nodes.begin();
    }
    else
    {
        it = m_Nodes.find(directory);
        if (it == m_Nodes.end())
            return false;
        ++it;
    }
    for (; it != m_Nodes.end(); ++it)
    {
        const core::string& key = it->first;
        if (!key.starts_with(directory.c_str()))
            break;
        // "ab" sorts among the children of "a" but is not one of them.
        if (!directory.empty() && key[directory.size()] != '/')
            continue;
        const size_t childStart = directory.size() + 1;
        if (!recursive && key.find('/', childStart) != core::string::npos)
            continue;
        const bool isDirectory = (it->second.node->flags & NodeFlag_Directory) != 0;
        const size_t slash = key.rfind('/');
        const char* name = key.c_str() + (slash == core::string::npos ? 0 : slash + 1);
        if (SkipsName(filter, name, isDirectory))
            continue;
        core::string listed(kMemFile);
        if (absolute)
        {
            listed = it->second.reader->GetArchiveFolder();
            listed.append("/");
        }
        listed.append(key);
        FileListItem& item = out.Add();
        if (!CopyPathBounded(item.path, listed.c_str()))
        {
            // Too long for an entry: listing a cut path would name another file.
            out.PopBack();
            continue;
        }
        item.lastModified = 0;
        item.isDirectory = isDirectory;
    }
    return true;
}
