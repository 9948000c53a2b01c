#pragma once
// PNG encoding of CPU images. Image rows are stored bottom row first, PNG
// rows top first: the file's first row is the image's last.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"

struct ImageReference;

// RGBA32 with colour type 6 when the image's format has alpha, else RGB24
// with colour type 2 (other formats are converted first). True when the
// buffer holds the encoded file.
bool ConvertImageToPNGBuffer(const ImageReference& image, dynamic_array<uint8_t>& buffer);
// Encodes and writes the file; nothing is written when encoding fails.
bool WriteImageToPNGFile(const ImageReference& image, const char* path);
