#pragma once
// Byte sizes of images and mip chains per TextureFormat, CPU mip generation
// and the block-layout helpers texture data goes through before an upload.
// Sizes are 64-bit: a 16384 x 16384 float image is 4 GiB.
#include <cstdint>

struct BitmapRef;

// Block geometry of the block-compressed formats: 5, 6, 8, 10 or 12 for the
// ASTC sizes, 4 otherwise; 8-byte blocks for DXT1, BC4, ETC, EAC R and ETC2
// RGB and punch-through, 16 otherwise.
int GetTextureFormatBlockWidth(int32_t format);
int GetTextureFormatBlockBytes(int32_t format);

int CalculateMipMapCount3D(int width, int height, int depth);
// floor(log2(max(width, height))) + 1; 1 for 0 x 0.
int CalculateMipMapCount(int width, int height);
uint64_t CalculateImageSize(int width, int height, int32_t format);
uint64_t CalculateMipLevelSize(int width, int height, int32_t format, int level);
uint64_t CalculateImageMipMapSize(int width, int height, int32_t format, int levelCount);
uint64_t CalculateMipMapChainSize(int width, int height, int32_t format);

// Fills the levels after level 0 in place: levels follow each other tightly,
// slices of a level likewise. The block holds the whole chain.
void CreateMipMap(uint8_t* data, int width, int height, int depth, int32_t format);

// Copies ceil(height / block) block rows of a block-compressed image into a
// wider or taller destination; with pad the rest of the destination is zeroed.
void CopyBlockRows(int32_t format, const uint8_t* source, int sourceWidth, int height, uint8_t* destination,
                   int destinationWidth, int destinationHeight, bool pad);
// 8-byte colour blocks to 16-byte blocks led by an opaque alpha block.
void ExpandBlocksWithOpaqueAlpha(const uint8_t* source, int width, int height, uint8_t* destination,
                                 int destinationWidth);
// Replicates the last filled column and row to the image's right and bottom.
void PadImageEdges(const BitmapRef& image, int filledWidth, int filledHeight);
