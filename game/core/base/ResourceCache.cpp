#include "game/core/base/ResourceCache.h"

#include <cstring>

#include "Runtime/File/FileUtilities.h"

namespace game
{
void ResourceCache::set_MasterDataFolder(const char* folder)
{
    m_MasterDataFolder = folder != nullptr ? folder : "";
}

bool ResourceCache::LoadTableBytes(const char* name, core::string& bytes) const
{
    bytes.clear();
    if (name == nullptr || name[0] == '\0' || m_MasterDataFolder.empty())
        return false;
    // A table name stays inside the master-data folder.
    if (name[0] == '/' || name[0] == '\\' || std::strstr(name, "..") != nullptr)
        return false;
    core::string path = m_MasterDataFolder;
    path += "/";
    path += name;
    path += ".txt";
    return IsFileCreated(path.c_str()) && ReadAllBytes(path.c_str(), bytes);
}
} // namespace game
