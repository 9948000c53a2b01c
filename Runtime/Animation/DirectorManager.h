#pragma once
// Seam until playable graphs land: the application's pause reaches every
// graph through this call; no graph exists yet.
inline void DirectorSetApplicationPaused(bool /*paused*/)
{
}
