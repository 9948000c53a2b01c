#include "Runtime/Profiler/ProfilerMarkerRegistry.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerMarkers.h"

namespace
{
ProfilerMarkerRegistry* g_Registry = nullptr;

ProfilerMarker* Untag(uintptr_t entry)
{
    return reinterpret_cast<ProfilerMarker*>(entry & ~uintptr_t(1));
}
} // namespace

ProfilerMarkerRegistry::ProfilerMarkerRegistry(MemLabelId label)
    : m_Label(label), m_Markers(label), m_CategoryCallbacks(label), m_MarkerCallbacks(label), m_FrameCallbacks(label)
{
}

ProfilerMarker* ProfilerMarkerRegistry::FindByName(const char* name, uint16_t category) const
{
    for (uintptr_t entry : m_Markers)
    {
        ProfilerMarker* marker = Untag(entry);
        if (marker->category == category && strcmp(marker->name, name) == 0)
            return marker;
    }
    return nullptr;
}

void ProfilerMarkerRegistry::RegisterMarker(ProfilerMarker* marker, bool flag, bool reuseExisting)
{
    // The callbacks run after the locks are released (a callback may itself
    // declare a marker), on the list as it was when the marker was added:
    // AddMarkerCallback takes the same lock to add a callback and to note
    // which markers it replays, so each marker is either replayed there or
    // reported here, never both.
    dynamic_array<Callback<ProfilerMarkerCreatedCallback>> callbacks(m_Label);
    {
        ReadWriteSpinLock::AutoWriteLock callbackLock(m_MarkerCallbackLock);
        ReadWriteSpinLock::AutoWriteLock nameLock(m_NameLock);
        if (reuseExisting)
        {
            if (ProfilerMarker* existing = FindByName(marker->name, marker->category))
            {
                marker->id = existing->id;
                return;
            }
        }
        marker->id = int32_t(m_Markers.size()) + 1;
        m_Markers.push_back(reinterpret_cast<uintptr_t>(marker) | (flag ? 1 : 0));
        callbacks = m_MarkerCallbacks;
    }
    const ProfilerMarkerDesc desc = {marker, marker->name, GetCategoryName(marker->category)};
    for (const Callback<ProfilerMarkerCreatedCallback>& callback : callbacks)
        callback.function(desc, callback.userData);
}

int32_t ProfilerMarkerRegistry::GetMarkerCount() const
{
    ReadWriteSpinLock::AutoReadLock lock(m_NameLock);
    return int32_t(m_Markers.size());
}

ProfilerMarker* ProfilerMarkerRegistry::GetMarker(int32_t id) const
{
    ReadWriteSpinLock::AutoReadLock lock(m_NameLock);
    return id >= 1 && size_t(id) <= m_Markers.size() ? Untag(m_Markers[size_t(id) - 1]) : nullptr;
}

template <class Function>
void ProfilerMarkerRegistry::RemoveFirst(dynamic_array<Callback<Function>>& callbacks, Function function, void* userData)
{
    for (size_t i = 0; i < callbacks.size(); ++i)
    {
        if (callbacks[i].function == function && callbacks[i].userData == userData)
        {
            callbacks.erase(callbacks.begin() + i);
            return;
        }
    }
}

void ProfilerMarkerRegistry::AddCategoryCallback(ProfilerCategoryCallback callback, void* userData)
{
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_CategoryCallbackLock);
        m_CategoryCallbacks.push_back({callback, userData});
    }
    // The categories are fixed; the replay needs no lock.
    for (int category = 0; category < kProfilerCategoryCount; ++category)
        callback(uint16_t(category), userData);
}

void ProfilerMarkerRegistry::RemoveCategoryCallback(ProfilerCategoryCallback callback, void* userData)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_CategoryCallbackLock);
    RemoveFirst(m_CategoryCallbacks, callback, userData);
}

void ProfilerMarkerRegistry::AddMarkerCallback(ProfilerMarkerCreatedCallback callback, void* userData)
{
    // Markers registered before the callback joined are replayed; later ones
    // tell it themselves (see RegisterMarker). Markers are never removed, so
    // the first `existing` ids stay valid once the lock is released.
    int32_t existing;
    {
        ReadWriteSpinLock::AutoWriteLock lock(m_MarkerCallbackLock);
        m_MarkerCallbacks.push_back({callback, userData});
        existing = GetMarkerCount();
    }
    for (int32_t id = 1; id <= existing; ++id)
    {
        const ProfilerMarker* marker = GetMarker(id);
        callback({marker, marker->name, GetCategoryName(marker->category)}, userData);
    }
}

void ProfilerMarkerRegistry::RemoveMarkerCallback(ProfilerMarkerCreatedCallback callback, void* userData)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_MarkerCallbackLock);
    RemoveFirst(m_MarkerCallbacks, callback, userData);
}

void ProfilerMarkerRegistry::AddMarkerEventCallback(ProfilerMarkerEventCallbackNode* node,
                                                    ProfilerMarkerEventCallbackNode*& listHead)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_EventCallbackLock);
    node->next = listHead;
    listHead = node;
}

void ProfilerMarkerRegistry::RemoveMarkerEventCallback(ProfilerMarkerEventCallbackNode* node,
                                                       ProfilerMarkerEventCallbackNode*& listHead)
{
    ReadWriteSpinLock::AutoWriteLock lock(m_EventCallbackLock);
    for (ProfilerMarkerEventCallbackNode** link = &listHead; *link != nullptr; link = &(*link)->next)
    {
        if (*link == node)
        {
            *link = node->next;
            node->next = nullptr;
            return;
        }
    }
}

void ProfilerMarkerRegistry::AddFrameCallback(ProfilerFrameCallback callback, void* userData)
{
    Mutex::AutoLock lock(m_FrameMutex);
    m_FrameCallbacks.push_back({callback, userData});
}

void ProfilerMarkerRegistry::RemoveFrameCallback(ProfilerFrameCallback callback, void* userData)
{
    Mutex::AutoLock lock(m_FrameMutex);
    RemoveFirst(m_FrameCallbacks, callback, userData);
}

void ProfilerMarkerRegistry::InvokeFrameCallbacks()
{
    Mutex::AutoLock lock(m_FrameMutex);
    for (const Callback<ProfilerFrameCallback>& callback : m_FrameCallbacks)
        callback.function(callback.userData);
}

ProfilerMarkerRegistry* GetMarkerRegistry()
{
    return g_Registry;
}

ProfilerMarkerRegistry* CreateMarkerRegistry(MemLabelId label)
{
    if (g_Registry != nullptr)
        return g_Registry;
    g_Registry = new (BRUME_MALLOC_ALIGNED(label, sizeof(ProfilerMarkerRegistry), alignof(ProfilerMarkerRegistry)))
        ProfilerMarkerRegistry(label);
    // Oldest declaration first, so ids follow declaration order.
    dynamic_array<ProfilerMarker*> declared(label);
    for (ProfilerMarker* marker = GetDeclaredMarkers(); marker != nullptr; marker = marker->next)
        declared.push_back(marker);
    for (size_t i = declared.size(); i-- > 0;)
        g_Registry->RegisterMarker(declared[i], false, true);
    return g_Registry;
}

void DestroyMarkerRegistry()
{
    if (g_Registry == nullptr)
        return;
    const MemLabelId label = g_Registry->GetLabel();
    g_Registry->~ProfilerMarkerRegistry();
    BRUME_FREE(label, g_Registry);
    g_Registry = nullptr;
    for (ProfilerMarker* marker = GetDeclaredMarkers(); marker != nullptr; marker = marker->next)
        marker->id = -1;
}

int ProfilerAddMarkerCreatedCallback(ProfilerMarkerCreatedCallback callback, void* userData)
{
    if (g_Registry == nullptr)
        return -1;
    g_Registry->AddMarkerCallback(callback, userData);
    return 0;
}

int ProfilerRemoveMarkerCreatedCallback(ProfilerMarkerCreatedCallback callback, void* userData)
{
    if (g_Registry == nullptr)
        return -1;
    g_Registry->RemoveMarkerCallback(callback, userData);
    return 0;
}
