#include "serialize/PathNamePersistentManager.h"

#include "Runtime/Utilities/StringUtility.h"

PathNamePersistentManager::PathNamePersistentManager(MemLabelId label) : PersistentManager(label), m_Paths(label) {}

PathNamePersistentManager::~PathNamePersistentManager() = default;

int32_t PathNamePersistentManager::IndexOfFileReference(const ExternalFileReference& reference, bool create)
{
    return IndexOfPath(reference.pathName, create);
}

int32_t PathNamePersistentManager::IndexOfPath(const core::string& path, bool create)
{
    // The table is shared by the main and the loading thread.
    Mutex::AutoLock lock(GetLoadingMutex());
    core::string key(path, GetMemoryLabel());
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = ToLowerAscii(key[i]);
    auto found = m_PathToIndex.find(key);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    const int32_t index = int32_t(m_Paths.size());
    m_PathToIndex.emplace(key, index);
    m_Paths.push_back(core::string(path, GetMemoryLabel()));
    AddFileEntry();
    return index;
}

core::string PathNamePersistentManager::PathOfIndex(int32_t index)
{
    Mutex::AutoLock lock(GetLoadingMutex());
    // Out-of-table indices name no file.
    if (index < 0 || size_t(index) >= m_Paths.size())
        return core::string();
    return m_Paths[index];
}

ExternalFileReference PathNamePersistentManager::FileReferenceOfIndex(int32_t index)
{
    ExternalFileReference reference;
    reference.pathName = PathOfIndex(index);
    return reference;
}
