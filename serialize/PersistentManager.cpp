#include "serialize/PersistentManager.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/TypeRegistry.h"

PersistentManager::PersistentManager() : m_Files(kMemSerialization), m_Entries(kMemSerialization), m_IdToPersistent(kMemSerialization) {}

PersistentManager::~PersistentManager() = default;

PersistentManager& GetPersistentManager()
{
    static PersistentManager manager;
    return manager;
}

int32_t PersistentManager::FileIndexForPath(const core::string& path)
{
    for (size_t i = 0; i < m_Files.size(); ++i)
        if (m_Files[i] == path)
            return static_cast<int32_t>(i);
    m_Files.push_back(path);
    return static_cast<int32_t>(m_Files.size() - 1);
}

const PersistentManager::FileEntry* PersistentManager::FindEntry(SerializedObjectIdentifier id) const
{
    for (const FileEntry& entry : m_Entries)
        if (entry.fileIndex == id.fileIndex && entry.localIdentifier == id.localIdentifier)
            return &entry;
    return nullptr;
}

void PersistentManager::MakeObjectUnpersistent(int32_t instanceID, int mode)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_IdToPersistent.find(instanceID);
    if (it != m_IdToPersistent.end())
    {
        if (mode == 1)
        {
            if (const FileEntry* entry = FindEntry(it->second))
                m_Entries.erase(m_Entries.begin() + (entry - m_Entries.begin()));
        }
        m_IdToPersistent.erase(it);
    }
    if (ObjectRegistry* registry = ObjectRegistry::Get())
    {
        Object* obj = registry->Find(instanceID);
        if (obj != nullptr && obj->IsPersistent())
            obj->SetIsPersistent(false);
    }
}

int32_t PersistentManager::GetInstanceIdForPath(const core::string& path, int64_t localIdentifier)
{
    Mutex::AutoLock lock(m_Mutex);
    return InstanceIdFromPersistentIdImpl(FileIndexForPath(path), localIdentifier);
}

Object* PersistentManager::LoadObjectById(int32_t instanceID)
{
    const TypeRecord* type = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        auto it = m_IdToPersistent.find(instanceID);
        if (it == m_IdToPersistent.end())
            return nullptr;
        const FileEntry* entry = FindEntry(it->second);
        if (entry == nullptr)
            return nullptr;
        type = entry->type;
    }
    if (Object* existing = ObjectRegistry::Get()->Find(instanceID))
        return existing;
    Object* obj = Object::Produce(&Object::s_TypeRecord, type, instanceID, kMemBaseObject, kCreateObjectDefault);
    if (obj == nullptr)
        return nullptr;
    obj->SetIsPersistent(true);
    obj->AfterLoad(kAfterLoadFromFile);
    return obj;
}

Object* PersistentManager::FindOrLoadLocked(int32_t instanceID, uint32_t)
{
    {
        ObjectRegistry* registry = ObjectRegistry::Get();
        Mutex::AutoLock lock(registry->GetLock());
        if (Object* obj = registry->Find(instanceID))
            return obj;
    }
    return LoadObjectById(instanceID);
}

Object* PersistentManager::FindLoadedNotIntegrated(int32_t)
{
    return nullptr;
}

bool PersistentManager::IsStoredObjectOfConcreteClass(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_IdToPersistent.find(instanceID);
    if (it == m_IdToPersistent.end())
        return false;
    const FileEntry* entry = FindEntry(it->second);
    return entry != nullptr && entry->type != nullptr && !entry->type->isAbstract;
}

SerializedObjectIdentifier PersistentManager::PersistentIdFromInstanceIdImpl(int32_t instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    auto it = m_IdToPersistent.find(instanceID);
    return it != m_IdToPersistent.end() ? it->second : SerializedObjectIdentifier{0, 0};
}

int32_t PersistentManager::InstanceIdFromPersistentIdImpl(int32_t fileIndex, int64_t localIdentifier)
{
    Mutex::AutoLock lock(m_Mutex);
    for (const auto& entry : m_IdToPersistent)
        if (entry.second.fileIndex == fileIndex && entry.second.localIdentifier == localIdentifier)
            return entry.first;
    int32_t id = m_NextInstanceID;
    m_NextInstanceID += 2;
    m_IdToPersistent.insert(id, SerializedObjectIdentifier{fileIndex, localIdentifier});
    return id;
}

void PersistentManager::LoadObjects(const int32_t* instanceIDs, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        LoadObjectById(instanceIDs[i]);
}

int PersistentManager::LoadFileCompletely(const core::string& path)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_Mutex);
        int32_t fileIndex = FileIndexForPath(path);
        for (const FileEntry& entry : m_Entries)
            if (entry.fileIndex == fileIndex)
                ids.push_back(InstanceIdFromPersistentIdImpl(fileIndex, entry.localIdentifier));
    }
    LoadObjects(ids.data(), static_cast<int32_t>(ids.size()));
    return 0;
}

void PersistentManager::AddStoredObject(const core::string& path, int64_t localIdentifier, const TypeRecord* type)
{
    Mutex::AutoLock lock(m_Mutex);
    int32_t fileIndex = FileIndexForPath(path);
    m_Entries.push_back({fileIndex, localIdentifier, type});
}

void PersistentManager::ClearStoredFiles()
{
    Mutex::AutoLock lock(m_Mutex);
    m_Entries.clear();
    m_IdToPersistent.clear();
    m_Files.clear();
}
