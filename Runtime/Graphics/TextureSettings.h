#pragma once
// The process-wide texture settings the quality level pushes: the
// anisotropic filtering mode and the global mip limit (the textures' master
// texture limit). A change re-applies or reloads the live textures.

namespace TextureSettings
{
// 0 disables anisotropy, 1 leaves it to each texture, 2 forces a minimum.
void SetAnisotropicFilteringMode(int mode);
int GetAnisotropicFilteringMode();
void SetGlobalMipLimit(int limit);
int GetGlobalMipLimit();
} // namespace TextureSettings
