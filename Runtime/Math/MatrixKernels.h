#pragma once
// Four-lane kernels over column-major 4x4 matrices and packed float vertex
// streams. No alignment is required of matrices or vertex data.
#include <cstddef>
#include <cstdint>

class Matrix4x4f;

void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination);
// out[i] = a[i] x b[i].
void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count);
// out[i] = base x a[i] x b[i]; out may be a (the skin-matrix step writes over the bones).
void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, size_t count);

// Strided vertex transform: position at byte 0, normal at 12, tangent at 24 of
// each `stride`-byte source vertex; the extra source (same layout and stride)
// supplies bytes copied through. Output records are packed: position, normal
// and tangent per the channel set, then the copied bytes.
typedef void (*StridedTransformKernel)(const void* source, const void* end, const void* extraSource,
                                       const Matrix4x4f& matrix, void* destination, int stride);
// [channel set: 0 position, 1 + normal, 2 + tangent][bytes copied / 4: 0..5]
extern const StridedTransformKernel kStridedTransformKernels[3][6];
void TransformVerticesStrided(const void* source, const void* end, const void* extraSource, const Matrix4x4f& matrix,
                              void* destination, int stride, int channelSet, int copiedBytes);

// Sprite vertices: 20-byte input (position, texture coordinate) to position,
// [normal, [tangent,]] colour, texture coordinate.
void BuildSpriteVertices(const void* source, const void* end, const Matrix4x4f& matrix, void* destination,
                         uint32_t color);
void BuildSpriteVerticesWithNormal(const void* source, const void* end, const Matrix4x4f& matrix, void* destination,
                                   uint32_t color);
void BuildSpriteVerticesWithNormalTangent(const void* source, const void* end, const Matrix4x4f& matrix,
                                          void* destination, uint32_t color);
