#include "Classes/RenderingAPI.h"

namespace
{
int g_RenderingAPI = 0;
int g_GfxInitedCount = 0;
void (*g_GfxInitedHandler)() = nullptr;
void (*g_PresentHandler)(const BrumeFrameStats*) = nullptr;
} // namespace

int BrumeSelectedRenderingAPI()
{
    return g_RenderingAPI;
}

void SetShellRenderingAPI(int api)
{
    g_RenderingAPI = api;
}

void ResetRenderingAPIChoice()
{
    g_RenderingAPI = 0;
}

void NotifyGfxInited()
{
    ++g_GfxInitedCount;
    if (g_GfxInitedHandler != nullptr)
        g_GfxInitedHandler();
}

void SetGfxInitedHandler(void (*handler)())
{
    g_GfxInitedHandler = handler;
}

int GetGfxInitedNotificationCount()
{
    return g_GfxInitedCount;
}

bool NotifyPresent(const BrumeFrameStats* stats)
{
    if (g_PresentHandler == nullptr)
        return false;
    g_PresentHandler(stats);
    return true;
}

void SetPresentHandler(void (*handler)(const BrumeFrameStats* stats))
{
    g_PresentHandler = handler;
}
