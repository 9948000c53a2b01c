#include "game/core/base/GameScreen.h"

#include "Runtime/Graphics/ScreenManager.h"

namespace game
{
void GameScreen::SetSleepTimeout(int timeout)
{
    GetScreenManager().SetSleepTimeout(timeout);
}

void GameScreen::SetOrientationEnabled(int orientation, bool enabled)
{
    GetScreenManager().SetOrientationEnabled(EnabledOrientationBit(orientation), enabled);
}

void GameScreen::RequestOrientation(int orientation)
{
    GetScreenManager().RequestOrientation(orientation);
}
} // namespace game
