#pragma once
// ETC, ETC2 and EAC block decoders. The source is sourceSize bytes of blocks
// in row-major block order covering width x height texels; the destination
// is a tightly packed destinationWidth x destinationHeight image. Each entry
// point answers false, writing nothing, when the source is shorter than the
// blocks the size needs; it never writes outside the destination.
#include <cstdint>

bool DecompressETCToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                           int destinationWidth, int destinationHeight);
bool DecompressETC2PunchthroughToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                        int height, int destinationWidth, int destinationHeight);
bool DecompressETC2RGBAToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                int height, int destinationWidth, int destinationHeight);
bool DecompressEACRToR8(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                        int destinationWidth, int destinationHeight);
bool DecompressEACRToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                            int destinationWidth, int destinationHeight);
bool DecompressEACRGToRG16(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                           int destinationWidth, int destinationHeight);
bool DecompressEACRGToRGBA32(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                             int destinationWidth, int destinationHeight);
// The same colour decoders writing 2-byte texels: RGB565 (TextureFormat 7)
// for ETC and ETC2 RGB, RGBA4444 (TextureFormat 13) for the ETC2 alpha kinds.
bool DecompressETCToRGB565(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width, int height,
                           int destinationWidth, int destinationHeight);
bool DecompressETC2PunchthroughToRGBA4444(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                          int height, int destinationWidth, int destinationHeight);
bool DecompressETC2RGBAToRGBA4444(uint8_t* destination, const uint8_t* source, uint64_t sourceSize, int width,
                                  int height, int destinationWidth, int destinationHeight);
