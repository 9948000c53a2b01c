#pragma once

// Named, categorised points that engine code declares statically so that a
// profiler and native plug-ins can observe them.

#include <cstdint>

constexpr int kProfilerCategoryCount = 27;
// The categories used by the engine's own markers.
constexpr uint16_t kProfilerCategoryOverhead = 17;
constexpr uint16_t kProfilerCategoryInternal = 22;

struct ProfilerMarkerEventCallbackNode;

struct ProfilerMarker
{
    ProfilerMarkerEventCallbackNode* callbacks; // head of the marker's event callbacks
    int32_t id;                                  // -1 until a registry gives it one; ids start at 1
    uint16_t flags;
    uint16_t category;
    const char* name; // borrowed, a constant string
    uintptr_t reserved;
    ProfilerMarker* next; // in the process-wide list of declared markers
};

// Fills the marker and puts it at the head of the declared list; registers it
// at once when a registry exists. Runs in static initialisers, one thread.
void DeclareMarker(ProfilerMarker* marker, uint16_t category, const char* name, uint16_t flags);
// Takes a marker whose storage ends (a plug-in's or a test's) out of the
// declared list. A registry still lists it: undeclare once the registry is
// gone. Same thread rules as DeclareMarker.
void UndeclareMarker(ProfilerMarker* marker);
// Most recently declared first.
ProfilerMarker* GetDeclaredMarkers();

const char* GetCategoryName(int index);
// The table's colour byte-swapped (alpha in the high byte).
uint32_t GetCategoryColor(int index);

// The engine's own markers, declared at static initialisation.
extern ProfilerMarker g_FrameTimeMarker;
extern ProfilerMarker g_CollectGlobalStatsMarker;
extern ProfilerMarker g_CollectAudioStatsMarker;
extern ProfilerMarker g_CollectGPUSamplesMarker;
