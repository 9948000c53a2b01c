#pragma once
// Seam until the texture module lands: the process-wide texture settings the
// quality level pushes (anisotropic filtering mode, global mip limit). No
// texture exists yet, so a change has nothing to re-apply or reload.

namespace TextureSettings
{
inline int g_AnisotropicFilteringMode = 1;
inline int g_GlobalMipLimit = 0;

// 0 disables anisotropy, 1 leaves it to each texture, 2 forces a minimum.
inline void SetAnisotropicFilteringMode(int mode)
{
    g_AnisotropicFilteringMode = mode;
}
inline int GetAnisotropicFilteringMode()
{
    return g_AnisotropicFilteringMode;
}
inline void SetGlobalMipLimit(int limit)
{
    g_GlobalMipLimit = limit;
}
inline int GetGlobalMipLimit()
{
    return g_GlobalMipLimit;
}
} // namespace TextureSettings
