#include "Modules/AssetBundle/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/File/Archive/ArchiveFileSystem.h"
#include "Runtime/File/LocalFileSystemHandler.h"
#include "Runtime/File/VirtualFileSystem.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
AssetBundleFileSystem* g_Instance = nullptr;

void DestroyInstance(void*)
{
    if (g_Instance == nullptr)
        return;
    BRUME_DELETE(g_Instance, kMemFile);
    g_Instance = nullptr;
}

RuntimeInitCallbacks::StaticRegistration s_Cleanup(nullptr, DestroyInstance, 0);
} // namespace

AssetBundleFileSystem& AssetBundleFileSystem::Get()
{
    if (g_Instance == nullptr)
    {
        IAssetBundle* module = ModuleInterfaces::GetAssetBundle();
        g_Instance = BRUME_NEW(AssetBundleFileSystem, kMemFile)(kMemFile, module != nullptr ? module->GetArchivePrefix() : "archive:/");
    }
    return *g_Instance;
}

AssetBundleFileSystem::AssetBundleFileSystem(MemLabelId label, const char* root) : m_Label(label), m_Root(root, label)
{
}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_Mounted && GetVirtualFileSystem() != nullptr)
        GetVirtualFileSystem()->Unmount(this);
    if (m_Archives != nullptr)
        BRUME_DELETE(m_Archives, m_Label);
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    if (!m_Mounted)
        m_Mounted = GetVirtualFileSystem()->Mount(this);
    if (m_Archives == nullptr)
        m_Archives = BRUME_NEW(ArchiveFileSystem, m_Label)(m_Label, m_Root.c_str());
    const bool added = m_Archives->AddReader(reader);
    if (!added)
        UnmountIfIdle();
    return added;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    if (m_Archives == nullptr)
        return;
    m_Archives->RemoveReader(reader);
    UnmountIfIdle();
}

void AssetBundleFileSystem::UnmountIfIdle()
{
    if (m_Mounted && m_Archives != nullptr && !m_Archives->HasReaders())
    {
        GetVirtualFileSystem()->Unmount(this);
        m_Mounted = false;
    }
}

bool AssetBundleFileSystem::IsAbsolutePath(const char* path)
{
    return std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

core::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return core::string(path);
    return PathAppendComponent(m_Root.c_str(), path);
}

void AssetBundleFileSystem::AttachEntry(FileEntry& entry)
{
    // No redirects exist: every path under the root belongs to the archives.
    FileSystemHandler* handler = m_Archives;
    if (handler == nullptr)
        handler = GetVirtualFileSystem()->GetLocalFileSystem();
    handler->AttachEntry(entry);
}

bool AssetBundleFileSystem::GetStorageLocation(FileEntry& entry, core::string& filePath, uint64_t* offset, uint64_t* size)
{
    return m_Archives != nullptr && m_Archives->GetStorageLocation(entry, filePath, offset, size);
}
