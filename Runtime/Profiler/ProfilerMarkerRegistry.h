#pragma once

// The registry that gives markers their ids and tells plug-in profilers about
// categories, markers, marker events and frames. The engine itself never
// creates one: GetMarkerRegistry answers null unless an embedder (or a test)
// has called CreateMarkerRegistry.

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

struct ProfilerMarker;

// What a marker-created callback is told.
struct ProfilerMarkerDesc
{
    const ProfilerMarker* marker;
    const char* name;
    const char* categoryName;
};

typedef void (*ProfilerCategoryCallback)(uint16_t category, void* userData);
typedef void (*ProfilerMarkerCreatedCallback)(const ProfilerMarkerDesc& marker, void* userData);
typedef void (*ProfilerMarkerEventCallback)(const ProfilerMarker* marker, void* userData);
typedef void (*ProfilerFrameCallback)(void* userData);

// One entry of a marker's event-callback list (owned by the caller).
struct ProfilerMarkerEventCallbackNode
{
    ProfilerMarkerEventCallbackNode* next;
    ProfilerMarkerEventCallback callback;
    void* userData;
};

class ProfilerMarkerRegistry
{
public:
    explicit ProfilerMarkerRegistry(MemLabelId label);
    MemLabelId GetLabel() const { return m_Label; }

    // With reuseExisting, a marker named like a registered one of the same
    // category takes its id and nothing else happens. Otherwise it gets the
    // next id and every marker-created callback is told.
    void RegisterMarker(ProfilerMarker* marker, bool flag, bool reuseExisting);
    int32_t GetMarkerCount() const;
    // The registered marker with this id, or null.
    ProfilerMarker* GetMarker(int32_t id) const;

    // Adding calls the new callback once for every existing category or
    // marker. Removing drops the first entry with the same function and data.
    void AddCategoryCallback(ProfilerCategoryCallback callback, void* userData);
    void RemoveCategoryCallback(ProfilerCategoryCallback callback, void* userData);
    void AddMarkerCallback(ProfilerMarkerCreatedCallback callback, void* userData);
    void RemoveMarkerCallback(ProfilerMarkerCreatedCallback callback, void* userData);
    void AddMarkerEventCallback(ProfilerMarkerEventCallbackNode* node, ProfilerMarkerEventCallbackNode*& listHead);
    void RemoveMarkerEventCallback(ProfilerMarkerEventCallbackNode* node, ProfilerMarkerEventCallbackNode*& listHead);
    void AddFrameCallback(ProfilerFrameCallback callback, void* userData);
    void RemoveFrameCallback(ProfilerFrameCallback callback, void* userData);
    void InvokeFrameCallbacks();

private:
    template <class Function>
    struct Callback
    {
        Function function;
        void* userData;
    };
    template <class Function>
    static void RemoveFirst(dynamic_array<Callback<Function>>& callbacks, Function function, void* userData);

    ProfilerMarker* FindByName(const char* name, uint16_t category) const;

    MemLabelId m_Label;
    // Registered markers in id order, bit 0 holding the registration flag.
    dynamic_array<uintptr_t> m_Markers;
    mutable ReadWriteSpinLock m_NameLock;
    ReadWriteSpinLock m_CategoryCallbackLock;
    mutable ReadWriteSpinLock m_MarkerCallbackLock;
    ReadWriteSpinLock m_EventCallbackLock;
    Mutex m_FrameMutex;
    dynamic_array<Callback<ProfilerCategoryCallback>> m_CategoryCallbacks;
    dynamic_array<Callback<ProfilerMarkerCreatedCallback>> m_MarkerCallbacks;
    dynamic_array<Callback<ProfilerFrameCallback>> m_FrameCallbacks;
};

ProfilerMarkerRegistry* GetMarkerRegistry();
// Creates the registry and registers every declared marker; destroys it.
ProfilerMarkerRegistry* CreateMarkerRegistry(MemLabelId label = kMemProfiler);
void DestroyMarkerRegistry();

// The plug-in interface's marker-created callbacks: -1 without a registry,
// 0 otherwise.
int ProfilerAddMarkerCreatedCallback(ProfilerMarkerCreatedCallback callback, void* userData);
int ProfilerRemoveMarkerCreatedCallback(ProfilerMarkerCreatedCallback callback, void* userData);
