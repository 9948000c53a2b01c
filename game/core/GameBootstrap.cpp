#include "game/core/GameBootstrap.h"

#include "game/core/MasterData.h"

namespace game
{
bool GameBootstrap::Initialize()
{
    MasterData::get_Instance()->LoadTables();
    s_Initialized = true;
    return true;
}

void GameBootstrap::Shutdown()
{
    s_Initialized = false;
    MasterData::get_Instance()->UnloadTables();
}
} // namespace game
