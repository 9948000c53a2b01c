#pragma once
// Seam until the player settings manager lands: no player settings are ever
// loaded yet. The real class replaces this file.
#include <cstdint>

class PlayerSettings
{
public:
    int32_t m_ActiveColorSpace = 0; // 0 gamma, 1 linear
};

// The player settings manager, or null when none is loaded.
inline PlayerSettings* TryGetPlayerSettings()
{
    return nullptr;
}

inline int GetActiveColorSpace(const PlayerSettings& settings)
{
    return settings.m_ActiveColorSpace;
}
