#include "Runtime/Graphics/ScreenManager.h"

ScreenManager& GetScreenManager()
{
    static ScreenManager s_Manager;
    return s_Manager;
}
