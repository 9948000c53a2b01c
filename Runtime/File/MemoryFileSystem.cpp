#include "Runtime/File/MemoryFileSystem.h"

#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/File/FileFaultInjection.h"
#include "Runtime/File/FileList.h"
#include "Runtime/File/MemoryFile.h"
#include "Runtime/File/MemoryFileData.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

namespace
{
enum OpenState : uint32_t
{
    kOpenForReading = 1,
    kOpenForWriting = 2,
    kIdle = 8,
};

struct MemoryFileNode
{
    MemoryFileData* data = nullptr; // one reference; null marks a folder
    uint64_t modified = 0;          // no time is recorded
    uint32_t openState = kIdle;
    uint32_t flags = 0;
    // Shared with another node since a Copy: copied before the next write.
    bool sharedData = false;
    // The relative path as given, kept only when it differs from the key.
    core::string originalPath{kMemFile};

    bool IsDirectory() const { return data == nullptr; }
    bool IsOpenForWriting() const { return data != nullptr && openState == kOpenForWriting; }
};

void DestroyNode(MemoryFileNode* node)
{
    if (node->data != nullptr)
        node->data->Release();
    BRUME_DELETE(node, kMemFile);
}

// Whether `key` lies below the folder whose children begin with `prefix`
// ("dir/", or "" for the root).
bool IsInside(const core::string& key, const core::string& prefix)
{
    return key.size() > prefix.size() && strncmp(key.c_str(), prefix.c_str(), prefix.size()) == 0;
}
} // namespace

struct MemoryFileSystem::Nodes
{
    std::map<core::string, MemoryFileNode*> map;

    MemoryFileNode* Find(const core::string& key)
    {
        auto it = map.find(key);
        return it != map.end() ? it->second : nullptr;
    }
    MemoryFileNode* Create(const core::string& key, const core::string& spelling, bool file)
    {
        MemoryFileNode* node = BRUME_NEW(MemoryFileNode, kMemFile)();
        if (file)
            node->data = BRUME_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
        if (spelling != key)
            node->originalPath = spelling;
        map[key] = node;
        return node;
    }
    void Remove(const core::string& key)
    {
        auto it = map.find(key);
        if (it == map.end())
            return;
        DestroyNode(it->second);
        map.erase(it);
    }
    // The first key below the folder `prefix` (see IsInside).
    std::map<core::string, MemoryFileNode*>::iterator FirstInside(const core::string& prefix)
    {
        auto it = map.lower_bound(prefix);
        if (it != map.end() && it->first == prefix)
            ++it;
        return it;
    }
};

namespace
{
// The key of a path: the part after the root (the whole path when the root is
// absent), without leading '/' and one trailing '/', in lower case. `spelling`
// receives the same part before lower-casing.
core::string MakeKey(const core::string& root, const char* path, core::string* spelling = nullptr)
{
    const char* relative = strstr(path, root.c_str());
    relative = relative != nullptr ? relative + root.size() : path;
    while (*relative == '/')
        ++relative;
    size_t length = strlen(relative);
    if (length > 0 && relative[length - 1] == '/')
        --length;
    core::string key(relative, length, kMemFile);
    if (spelling != nullptr)
        spelling->assign(relative, length);
    for (char& c : key)
        c = ToLowerAscii(c);
    return key;
}

core::string FolderPrefix(const core::string& key)
{
    core::string prefix(key, kMemFile);
    if (!prefix.empty())
        prefix.append("/");
    return prefix;
}
} // namespace

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Nodes(BRUME_NEW(Nodes, kMemFile)()), m_Root(root, kMemFile)
{
    if (!m_Root.empty() && m_Root.back() == '/')
        m_Root.pop_back();
    m_Nodes->Create(core::string(kMemFile), core::string(kMemFile), false);
}

MemoryFileSystem::~MemoryFileSystem()
{
    for (auto& item : m_Nodes->map)
        DestroyNode(item.second);
    BRUME_DELETE(m_Nodes, kMemFile);
}

bool MemoryFileSystem::Open(FileEntry& entry, FileMode mode, uint32_t)
{
    if (uint32_t(mode) > uint32_t(FileMode::Append))
        return false;
    if (FileOperationShouldFail(FileOperation::Open))
    {
        entry.lastError = FileError::Unknown;
        return false;
    }

    MemoryFile* file = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        core::string spelling(kMemFile);
        core::string key = MakeKey(m_Root, entry.path, &spelling);
        MemoryFileNode* node = m_Nodes->Find(key);
        if (mode == FileMode::Read)
        {
            if (node == nullptr || node->IsOpenForWriting())
                return false;
            node->openState = kOpenForReading;
            if (node->IsDirectory())
            {
                MultiBlocksMemoryFileData* empty = BRUME_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, MultiBlocksMemoryFileData::kDefaultBlockSize);
                file = BRUME_NEW(MemoryFile, kMemFile)(kMemFile, empty, FileMode::Read);
                empty->Release();
            }
            else
                file = BRUME_NEW(MemoryFile, kMemFile)(kMemFile, node->data, FileMode::Read);
        }
        else
        {
            if (node == nullptr)
                node = m_Nodes->Create(key, spelling, true);
            if (node->IsDirectory() || node->IsOpenForWriting())
                return false;
            if (node->sharedData)
            {
                MemoryFileData* copy = node->data->Clone();
                if (copy == nullptr)
                {
                    entry.lastError = FileError::Unknown;
                    return false;
                }
                node->data->Release();
                node->data = copy;
                node->sharedData = false;
            }
            node->openState = kOpenForWriting;
            file = BRUME_NEW(MemoryFile, kMemFile)(kMemFile, node->data, mode);
            if (mode == FileMode::Write)
                file->SetLength(0);
            else if (mode == FileMode::Append)
                file->Seek(0, SeekOrigin::End);
        }
    }

    return AdoptOpenFile(entry, file, kMemFile);
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    MemoryFile* file = static_cast<MemoryFile*>(OpenFile(entry));
    if (file == nullptr)
        return true;
    Mutex::AutoLock lock(m_Mutex);
    BRUME_DELETE(file, kMemFile);
    entry.handle = nullptr;
    entry.lastError = FileError::None;
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    if (node != nullptr && (node->IsDirectory() || node->data->GetRefCount() == 1))
        node->openState = kIdle;
    return true;
}

uint64_t MemoryFileSystem::Size(FileEntry& entry)
{
    if (IFile* file = OpenFile(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    return node != nullptr && node->data != nullptr ? node->data->DataSize() : 0;
}

bool MemoryFileSystem::CanHandlePath(const char* path)
{
    return strstr(path, m_Root.c_str()) != nullptr;
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return PathAppendComponent(m_Root.c_str(), path);
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::AttachEntry(FileEntry& entry)
{
    entry.owner = this;
    entry.ioHandler = this;
}

bool MemoryFileSystem::GetParentDirectory(const char* path, core::string& out)
{
    size_t length = strlen(path);
    if (length > 0 && path[length - 1] == '/')
        --length;
    while (length > 0 && path[length - 1] != '/')
        --length;
    if (length == 0)
        return false;
    out.assign(path, length - 1);
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes->Find(MakeKey(m_Root, out.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    return AfterLastSeparator(path);
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    return node != nullptr && node->IsDirectory();
}

bool MemoryFileSystem::IsFlag4Set(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    return node != nullptr && (node->flags & FileFlags::kFlag4) != 0;
}

uint64_t MemoryFileSystem::GetLastModified(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    return node != nullptr ? node->modified : 0;
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    return node != nullptr && node->IsOpenForWriting();
}

bool MemoryFileSystem::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = m_Nodes->Find(MakeKey(m_Root, entry.path));
    if (node == nullptr)
        return false;
    node->flags = value | (node->flags & ~mask);
    return true;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string spelling(kMemFile);
    core::string key = MakeKey(m_Root, entry.path, &spelling);
    if (m_Nodes->Find(key) != nullptr)
        return false;
    m_Nodes->Create(key, spelling, true);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileEntry& entry)
{
    if (FileOperationShouldFail(FileOperation::CreateDirectory))
    {
        entry.lastError = FileError::Unknown;
        return false;
    }
    Mutex::AutoLock lock(m_Mutex);
    core::string spelling(kMemFile);
    core::string key = MakeKey(m_Root, entry.path, &spelling);
    if (m_Nodes->Find(key) != nullptr)
    {
        entry.lastError = FileError::AlreadyExists;
        return false;
    }
    m_Nodes->Create(key, spelling, false);
    entry.lastError = FileError::None;
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    if (FileOperationShouldFail(FileOperation::Delete))
    {
        entry.lastError = FileError::Unknown;
        return false;
    }
    Mutex::AutoLock lock(m_Mutex);
    core::string key = MakeKey(m_Root, entry.path);
    MemoryFileNode* node = key.empty() ? nullptr : m_Nodes->Find(key);
    if (node == nullptr)
        return false;
    if (node->IsDirectory())
    {
        core::string prefix = FolderPrefix(key);
        auto it = m_Nodes->FirstInside(prefix);
        bool hasChildren = it != m_Nodes->map.end() && IsInside(it->first, prefix);
        if (hasChildren && !recursive)
            return false;
        while (it != m_Nodes->map.end() && IsInside(it->first, prefix))
        {
            DestroyNode(it->second);
            it = m_Nodes->map.erase(it);
        }
    }
    m_Nodes->Remove(key);
    return true;
}

bool MemoryFileSystem::Lock(FileEntry&, LockKind)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FileEntry& from, FileEntry& to)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string spelling(kMemFile);
    core::string sourceKey = MakeKey(m_Root, from.path);
    core::string targetKey = MakeKey(m_Root, to.path, &spelling);
    MemoryFileNode* source = m_Nodes->Find(sourceKey);
    if (source == nullptr || source->IsDirectory() || source->IsOpenForWriting())
        return false;
    if (targetKey == sourceKey)
        return true;
    MemoryFileNode* target = m_Nodes->Find(targetKey);
    // Turning a folder into a file would orphan its children, and a writer
    // still open on the target would write into bytes nobody can read.
    if (target != nullptr && (target->IsDirectory() || target->IsOpenForWriting()))
        return false;
    if (target == nullptr)
        target = m_Nodes->Create(targetKey, spelling, false);
    if (target->data != nullptr)
        target->data->Release();
    source->data->AddRef();
    target->data = source->data;
    // Both sides copy before their next write, so neither sees the other's.
    target->sharedData = true;
    source->sharedData = true;
    return true;
}

bool MemoryFileSystem::Move(FileEntry& from, FileEntry& to)
{
    if (FileOperationShouldFail(FileOperation::Move))
    {
        from.lastError = FileError::Unknown;
        return false;
    }
    Mutex::AutoLock lock(m_Mutex);
    core::string sourceSpelling(kMemFile);
    core::string targetSpelling(kMemFile);
    core::string sourceKey = MakeKey(m_Root, from.path, &sourceSpelling);
    core::string targetKey = MakeKey(m_Root, to.path, &targetSpelling);
    if (sourceKey.empty() || targetKey.empty() || sourceKey == targetKey)
        return false;
    MemoryFileNode* source = m_Nodes->Find(sourceKey);
    MemoryFileNode* existing = m_Nodes->Find(targetKey);
    if (source == nullptr || (existing != nullptr && existing->IsDirectory()) || source->IsOpenForWriting())
        return false;
    // A folder cannot move below itself.
    core::string sourcePrefix = FolderPrefix(sourceKey);
    if (IsInside(targetKey, sourcePrefix))
        return false;

    // The source and its descendants, checked before anything moves.
    dynamic_array<core::string> keys(kMemFile);
    keys.push_back(sourceKey);
    if (source->IsDirectory())
    {
        for (auto it = m_Nodes->FirstInside(sourcePrefix); it != m_Nodes->map.end() && IsInside(it->first, sourcePrefix); ++it)
        {
            if (it->second->IsOpenForWriting())
                return false;
            keys.push_back(it->first);
        }
    }

    for (const core::string& key : keys)
    {
        MemoryFileNode* node = m_Nodes->Find(key);
        const core::string& spelled = node->originalPath.empty() ? key : node->originalPath;
        core::string newKey(targetKey, kMemFile);
        newKey.append(key.c_str() + sourceKey.size());
        core::string newSpelling(targetSpelling, kMemFile);
        newSpelling.append(spelled.c_str() + sourceKey.size());

        MemoryFileNode* moved = m_Nodes->Find(newKey);
        if (moved == nullptr)
            moved = m_Nodes->Create(newKey, newSpelling, false);
        else if (moved->data != nullptr)
        {
            moved->data->Release();
            moved->data = nullptr;
            moved->sharedData = false;
        }
        moved->data = node->data;
        moved->modified = node->modified;
        moved->flags = node->flags;
        moved->sharedData = node->sharedData;
        node->data = nullptr;
        m_Nodes->Remove(key);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t*, uint32_t filter)
{
    Mutex::AutoLock lock(m_Mutex);
    core::string key = MakeKey(m_Root, folder.path);
    if (!key.empty() && m_Nodes->Find(key) == nullptr)
        return false;
    bool underRoot = IsAbsolutePath(folder.path);
    core::string prefix = FolderPrefix(key);
    for (auto it = m_Nodes->FirstInside(prefix); it != m_Nodes->map.end() && IsInside(it->first, prefix); ++it)
    {
        const core::string& childKey = it->first;
        if (!recursive && strchr(childKey.c_str() + prefix.size(), '/') != nullptr)
            continue;
        MemoryFileNode* node = it->second;
        bool isDirectory = node->IsDirectory();
        const core::string& spelled = node->originalPath.empty() ? childKey : node->originalPath;
        const char* name = GetLastPathComponent(spelled.c_str());
        if ((filter & FileListFilter::kSkipVisibleFiles) && !isDirectory)
            continue;
        if ((filter & FileListFilter::kSkipVisibleFolders) && isDirectory)
            continue;
        if (FileListFilterSkips(filter & (FileListFilter::kSkipIgnored | FileListFilter::kSkipTempFiles), name, isDirectory))
            continue;

        core::string path(kMemFile);
        if (underRoot)
        {
            path.assign(m_Root);
            path.append("/");
        }
        path.append(spelled);
        FileListItem& item = out.Add();
        if (!CopyPathBounded(item.path, path.c_str()))
        {
            out.PopBack();
            folder.lastError = FileError::Unknown;
            return false;
        }
        item.isDirectory = isDirectory;
        item.lastModified = node->modified;
    }
    return true;
}

bool MemoryFileSystem::Touch(FileEntry&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Nodes->Find(MakeKey(m_Root, entry.path)) != nullptr;
}
