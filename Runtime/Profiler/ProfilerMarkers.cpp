#include "Runtime/Profiler/ProfilerMarkers.h"

#include "Runtime/Profiler/ProfilerMarkerRegistry.h"

namespace
{
struct Category
{
    const char* name;
    uint32_t colour; // red, green, blue, alpha from the high byte down
};

const Category kCategories[kProfilerCategoryCount] = {
    {"Render", 0x7b9e05ff},     {"Scripts", 0x3488a7ff},   {"Managed Jobs", 0x3488a7ff}, {"Quell Jobs", 0x3488a7ff},
    {"GUI", 0x7a7b1eff},        {"Physics", 0xcc7000ff},   {"Animation", 0x5ab2bcff},    {"AI", 0x7a7b1eff},
    {"Audio", 0x7a7b1eff},      {"Video", 0x7a7b1eff},     {"Particles", 0x7a7b1eff},    {"Gi", 0x882807ff},
    {"Network", 0x7a7b1eff},    {"Loading", 0x7a7b1eff},   {"Other", 0x7a7b1eff},        {"GC", 0x72680cff},
    {"VSync", 0xc5a206ff},      {"Overhead", 0x7a7b1eff},  {"PlayerLoop", 0x7a7b1eff},   {"Director", 0x7a7b1eff},
    {"VR", 0x7a7b1eff},         {"NativeMem", 0xb2194cff}, {"Internal", 0x646464bf},     {"FileIO", 0x7a7b1eff},
    {"UI Layout", 0x614985ff},  {"UI Render", 0x614985ff}, {"Build Interface", 0x4ec9b0ff},
};

// Constant-initialised so static initialisers of any unit may declare.
ProfilerMarker* g_DeclaredMarkers = nullptr;

constexpr uint16_t kEngineMarkerFlags = 8;

struct EngineMarkers
{
    EngineMarkers()
    {
        DeclareMarker(&g_FrameTimeMarker, kProfilerCategoryInternal, "FrameTime", kEngineMarkerFlags);
        DeclareMarker(&g_CollectGlobalStatsMarker, kProfilerCategoryOverhead, "Profiler.CollectGlobalStats", kEngineMarkerFlags);
        DeclareMarker(&g_CollectAudioStatsMarker, kProfilerCategoryOverhead, "Profiler.CollectAudioStats", kEngineMarkerFlags);
        DeclareMarker(&g_CollectGPUSamplesMarker, kProfilerCategoryOverhead, "CollectGPUSamples", kEngineMarkerFlags);
    }
} g_EngineMarkers;
} // namespace

ProfilerMarker g_FrameTimeMarker;
ProfilerMarker g_CollectGlobalStatsMarker;
ProfilerMarker g_CollectAudioStatsMarker;
ProfilerMarker g_CollectGPUSamplesMarker;

void DeclareMarker(ProfilerMarker* marker, uint16_t category, const char* name, uint16_t flags)
{
    marker->callbacks = nullptr;
    marker->id = -1;
    marker->flags = flags;
    marker->category = category;
    marker->name = name;
    marker->reserved = 0;
    marker->next = g_DeclaredMarkers;
    g_DeclaredMarkers = marker;
    if (ProfilerMarkerRegistry* registry = GetMarkerRegistry())
        registry->RegisterMarker(marker, false, false);
}

void UndeclareMarker(ProfilerMarker* marker)
{
    for (ProfilerMarker** link = &g_DeclaredMarkers; *link != nullptr; link = &(*link)->next)
    {
        if (*link == marker)
        {
            *link = marker->next;
            marker->next = nullptr;
            return;
        }
    }
}

ProfilerMarker* GetDeclaredMarkers()
{
    return g_DeclaredMarkers;
}

const char* GetCategoryName(int index)
{
    return index >= 0 && index < kProfilerCategoryCount ? kCategories[index].name : "";
}

uint32_t GetCategoryColor(int index)
{
    return index >= 0 && index < kProfilerCategoryCount ? __builtin_bswap32(kCategories[index].colour) : 0;
}
