#include "Runtime/File/HandlerChain.h"

#include <cstring>

#include "Runtime/File/FileList.h"

namespace
{
// The newest member (last pushed) for which `ask` is true, or null.
template<typename Ask>
FileSystemHandler* FirstNewest(const dynamic_array<FileSystemHandler*>& handlers, Ask&& ask)
{
    for (size_t i = handlers.size(); i-- > 0;)
    {
        if (ask(*handlers[i]))
            return handlers[i];
    }
    return nullptr;
}
} // namespace

HandlerChain::HandlerChain() : m_Handlers(kMemFile)
{
}

HandlerChain::~HandlerChain() = default;

FileSystemHandler* HandlerChain::FindExisting(FileEntry& entry)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Exists(entry); });
}

bool HandlerChain::Open(FileEntry& entry, FileMode mode, uint32_t flags)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Open(entry, mode, flags); }) != nullptr;
}

uint64_t HandlerChain::Size(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->Size(entry) : 0;
}

bool HandlerChain::CanHandlePath(const char* path)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.CanHandlePath(path); }) != nullptr;
}

core::string HandlerChain::ToAbsolutePath(const char* path)
{
    core::string result;
    bool changed = FirstNewest(m_Handlers, [&](FileSystemHandler& h) {
                       result = h.ToAbsolutePath(path);
                       return strcmp(result.c_str(), path) != 0;
                   }) != nullptr;
    return changed ? result : core::string(path);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.IsAbsolutePath(path); }) != nullptr;
}

void HandlerChain::AttachEntry(FileEntry& entry)
{
    entry.owner = this;
    entry.ioHandler = this;
}

bool HandlerChain::GetParentDirectory(const char* path, core::string& out)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.GetParentDirectory(path, out); }) != nullptr;
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    const char* component = nullptr;
    FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return (component = h.GetLastPathComponent(path)) != nullptr; });
    return component;
}

bool HandlerChain::IsDirectory(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsDirectory(entry);
}

bool HandlerChain::IsFlag4Set(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsFlag4Set(entry);
}

bool HandlerChain::IsSymbolicLink(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr && handler->IsSymbolicLink(entry);
}

uint64_t HandlerChain::GetLastModified(FileEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler != nullptr ? handler->GetLastModified(entry) : 0;
}

// The "first true" rule for operations on one entry.

bool HandlerChain::IsLocked(FileEntry& entry)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.IsLocked(entry); }) != nullptr;
}

bool HandlerChain::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.SetFileFlags(entry, mask, value); }) != nullptr;
}

bool HandlerChain::CreateAsFile(FileEntry& entry)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.CreateAsFile(entry); }) != nullptr;
}

bool HandlerChain::CreateDirectory(FileEntry& entry)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.CreateDirectory(entry); }) != nullptr;
}

bool HandlerChain::Delete(FileEntry& entry, bool recursive)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Delete(entry, recursive); }) != nullptr;
}

bool HandlerChain::ResolveRealPath(const char* path, FileEntry& out)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.ResolveRealPath(path, out); }) != nullptr;
}

bool HandlerChain::Lock(FileEntry& entry, LockKind kind)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Lock(entry, kind); }) != nullptr;
}

bool HandlerChain::Copy(FileEntry& from, FileEntry& to)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Copy(from, to); }) != nullptr;
}

bool HandlerChain::Move(FileEntry& from, FileEntry& to)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Move(from, to); }) != nullptr;
}

bool HandlerChain::GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.GetStorageLocation(entry, filePath, offset, size); }) != nullptr;
}

bool HandlerChain::Exists(FileEntry& entry)
{
    return FirstNewest(m_Handlers, [&](FileSystemHandler& h) { return h.Exists(entry); }) != nullptr;
}

bool HandlerChain::Enumerate(FileEntry& folder, FileList& out, bool recursive, uint64_t* totalSize, uint32_t filter)
{
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(folder, out, recursive, totalSize, filter);
    return any;
}
