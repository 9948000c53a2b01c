#pragma once
// Seam until level-of-detail groups land: the registry's two global values
// the quality level sets. It exists only between CreateLODRegistry and
// DestroyLODRegistry (the level-of-detail module creates it).

struct LODRegistry
{
    float lodBias = 1.0f;
    int maximumLODLevel = 0;
};

inline LODRegistry* g_LODRegistry = nullptr;

inline void CreateLODRegistry()
{
    static LODRegistry registry;
    registry = LODRegistry();
    g_LODRegistry = &registry;
}
inline void DestroyLODRegistry()
{
    g_LODRegistry = nullptr;
}
inline LODRegistry* GetLODRegistryPtr()
{
    return g_LODRegistry;
}
