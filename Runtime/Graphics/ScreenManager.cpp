#include "Runtime/Graphics/ScreenManager.h"

namespace
{
ScreenManager* g_Installed = nullptr;
}

ScreenManager& GetScreenManager()
{
    static ScreenManager s_Manager;
    return g_Installed != nullptr ? *g_Installed : s_Manager;
}

void SetScreenManager(ScreenManager* manager)
{
    g_Installed = manager;
}
