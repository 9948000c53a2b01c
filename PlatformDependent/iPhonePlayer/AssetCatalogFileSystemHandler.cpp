#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystemHandler.h"

#include <cstring>
#include <memory>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "platform/uikit/NSDataAsset.h"

namespace
{
// The open-file state kept in the entry's handle while it is open.
struct AssetCatalogFile
{
    std::shared_ptr<NSDataAsset> asset;
    uint64_t length = 0;
    uint64_t position = 0;
};

AssetCatalogFile* OpenFile(FileEntry& entry)
{
    return static_cast<AssetCatalogFile*>(entry.handle);
}

std::shared_ptr<NSDataAsset> LookUp(const AssetCatalogFileSystemHandler& handler, const char* path)
{
    core::string name(kMemFile);
    if (!handler.AssetName(path, name))
        return nullptr;
    return NSDataAsset::InitWithName(NSString(name.c_str(), name.size()));
}

bool ReadFrom(AssetCatalogFile& file, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (file.asset == nullptr)
        return false;
    // Compared without adding offset and size, which could wrap around.
    uint64_t count = 0;
    if (offset <= file.length)
        count = size < file.length - offset ? size : file.length - offset;
    if (count > 0)
        memcpy(buffer, file.asset->Bytes() + offset, size_t(count));
    if (bytesRead != nullptr)
        *bytesRead = count;
    file.position = offset + count;
    return true;
}
} // namespace

AssetCatalogFileSystemHandler::AssetCatalogFileSystemHandler(const char* prefix) : m_Prefix(prefix, kMemPermanent)
{
}

bool AssetCatalogFileSystemHandler::AssetName(const char* path, core::string& name) const
{
    if (strncmp(path, m_Prefix.c_str(), m_Prefix.size()) != 0)
        return false;
    const char* rest = path + m_Prefix.size();
    while (*rest == '/')
        ++rest;
    name.assign(rest);
    return true;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, FileMode mode, uint32_t)
{
    if (mode != FileMode::Read)
        return false;
    std::shared_ptr<NSDataAsset> asset = LookUp(*this, entry.path);
    if (asset == nullptr)
        return false;
    AssetCatalogFile* file = BRUME_NEW(AssetCatalogFile, kMemFile)();
    if (file == nullptr)
        return false;
    file->length = asset->Length();
    file->asset = std::move(asset);
    entry.handle = file;
    entry.owner = this;
    entry.ioHandler = this;
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    AssetCatalogFile* file = OpenFile(entry);
    return file != nullptr && ReadFrom(*file, position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    AssetCatalogFile* file = OpenFile(entry);
    return file != nullptr && ReadFrom(*file, file->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Write(FileEntry&, uint64_t, const void*, uint64_t*)
{
    return false;
}

bool AssetCatalogFileSystemHandler::SetLength(FileEntry&, uint64_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    AssetCatalogFile* file = OpenFile(entry);
    if (file == nullptr)
        return false;
    BRUME_DELETE(file, kMemFile);
    entry.handle = nullptr;
    entry.lastError = FileError::None;
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, SeekOrigin origin)
{
    AssetCatalogFile* file = OpenFile(entry);
    if (file == nullptr || file->asset == nullptr)
        return false;
    const uint64_t distance = uint64_t(offset);
    uint64_t target;
    switch (origin)
    {
    case SeekOrigin::Begin: target = distance; break;
    case SeekOrigin::Current: target = file->position + distance; break;
    case SeekOrigin::End: target = file->length - distance; break;
    default:
        file->position = 0;
        return true;
    }
    if (target > file->length)
        return false;
    file->position = target;
    return true;
}

int64_t AssetCatalogFileSystemHandler::Position(FileEntry& entry)
{
    const AssetCatalogFile* file = OpenFile(entry);
    return file != nullptr ? int64_t(file->position) : 0;
}

uint64_t AssetCatalogFileSystemHandler::Size(FileEntry& entry)
{
    if (const AssetCatalogFile* file = OpenFile(entry))
        return file->length;
    const std::shared_ptr<NSDataAsset> asset = LookUp(*this, entry.path);
    return asset != nullptr ? asset->Length() : 0;
}

bool AssetCatalogFileSystemHandler::CanHandlePath(const char* path)
{
    return strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

bool AssetCatalogFileSystemHandler::IsAbsolutePath(const char* path)
{
    return CanHandlePath(path);
}

core::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return PathAppendComponent(m_Prefix.c_str(), path);
}

void AssetCatalogFileSystemHandler::AttachEntry(FileEntry& entry)
{
    entry.owner = this;
    entry.ioHandler = this;
}

void AssetCatalogFileSystemHandler::DetachEntry(FileEntry&)
{
}

bool AssetCatalogFileSystemHandler::IsDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::CreateDirectory(FileEntry&)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Delete(FileEntry&, bool)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Enumerate(FileEntry&, FileList&, bool, uint64_t*, uint32_t)
{
    return false;
}

bool AssetCatalogFileSystemHandler::Lock(FileEntry& entry, LockKind)
{
    // Nothing can change an asset, so any lock on an open one holds.
    return entry.IsOpen();
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    return LookUp(*this, entry.path) != nullptr;
}
