#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
HaloManager* g_HaloManager = nullptr;
}

void CreateHaloManager()
{
    if (g_HaloManager == nullptr)
        g_HaloManager = BRUME_NEW(HaloManager, kMemRenderer)();
}

void DestroyHaloManager()
{
    BRUME_DELETE(g_HaloManager, kMemRenderer);
    g_HaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr()
{
    return g_HaloManager;
}
