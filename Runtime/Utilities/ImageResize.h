#pragma once
// The engine's image resampler: stb_image_resize's filters 1 box,
// 2 triangle, 3 cubic B-spline, 4 Catmull-Rom, 5 Mitchell (0 picks
// Catmull-Rom up and Mitchell down), plus the engine's filter 6, a Mitchell
// kernel lifted and rescaled, with support 2.
#include <cstdint>

enum ImageResizeEdge : int32_t
{
    kImageResizeEdgeClamp = 1,
    kImageResizeEdgeReflect = 2,
    kImageResizeEdgeWrap = 3,
    kImageResizeEdgeZero = 4,
};

const int kImageResizeFilterCount = 7; // 0..6

// Filter 6's kernel: 26/35 at 0, 0.1 at 1, 0 from 2 on.
float ImageResizeFilter6(float x);

// Float pixels, `channels` interleaved (at most 64), rows packed. False for
// an unknown filter, bad sizes or channel counts.
bool ImageResizeFloat(const float* input, int inputWidth, int inputHeight, float* output, int outputWidth,
                      int outputHeight, int channels, int filter, ImageResizeEdge edge);
