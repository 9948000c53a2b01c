#pragma once
// The game's start and stop, as far as they are built: the master data, the
// link shortcuts, the persistent root object with the sound player, the
// timer registry and the scene loader.
// Nothing starts it by itself: the title flow calls PrepareStart, the start
// code of the first scenes calls Initialize when IsInitialized is false, and
// the restart routine Shutdown then Initialize.

#include <cstdint>

namespace game
{
class GameRoot;
class Shortcut;

struct GameBootstrap
{
    static bool IsInitialized() { return s_Initialized; }
    // The extra texts, read before the other tables.
    static void PrepareStart();
    // Loads the master tables (unless they are loaded) and marks the game
    // initialised; true.
    static bool Initialize();
    // Clears the mark, then the master tables and the sound player.
    static void Shutdown();
    // The component on the persistent root object (kept across scene loads),
    // made on first use and made again when it was destroyed.
    static constexpr const char* kRootObjectName = "GameRoot";
    static GameRoot* GetRootComponent();
    // The layers below the screens reach the texts and the error texts
    // through the hook table; the start fills those entries.
    static void InstallTextHooks();

    // The link table (ShortcutTable).
    static void CreateShortcutTable();
    static void RegisterShortcuts();
    static void RegisterShortcut(int32_t linkId, Shortcut* shortcut);
    static void ClearShortcuts();
    static void RunShortcut(int32_t linkId);

private:
    static inline bool s_Initialized = false;
};
} // namespace game
