#include "Runtime/Camera/FlareManager.h"

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
FlareManager* g_FlareManager = nullptr;
}

void CreateFlareManager()
{
    if (g_FlareManager == nullptr)
        g_FlareManager = BRUME_NEW(FlareManager, kMemRenderer)();
}

void DestroyFlareManager()
{
    BRUME_DELETE(g_FlareManager, kMemRenderer);
    g_FlareManager = nullptr;
}

FlareManager* GetFlareManagerPtr()
{
    return g_FlareManager;
}
