#pragma once
// The game settings the match reads (flags by key, kept in preferences once
// the settings screens land); every flag is off until set.
#include <cstdint>
#include <unordered_map>

namespace game
{
struct GameSettings
{
    static bool GetFlag(int32_t key)
    {
        const auto found = Flags().find(key);
        return found != Flags().end() && found->second;
    }
    static void SetFlag(int32_t key, bool value) { Flags()[key] = value; }
    static void ClearAll() { Flags().clear(); }

private:
    static std::unordered_map<int32_t, bool>& Flags()
    {
        static std::unordered_map<int32_t, bool> flags;
        return flags;
    }
};
} // namespace game
