#include "Classes/RenderingAPI.h"

namespace
{
int g_RenderingAPI = 0;
int g_GfxInitedCount = 0;
void (*g_GfxInitedHandler)() = nullptr;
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
