#include "Classes/RenderingAPI.h"

namespace
{
int g_RenderingAPI = 0;
int g_GfxInitedCount = 0;
} // namespace

int GetShellRenderingAPI()
{
    return g_RenderingAPI;
}

void SetShellRenderingAPI(int api)
{
    g_RenderingAPI = api;
}

void NotifyGfxInited()
{
    ++g_GfxInitedCount;
}

int GetGfxInitedNotificationCount()
{
    return g_GfxInitedCount;
}
