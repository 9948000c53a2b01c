#include "Runtime/Math/MatrixKernels.h"

#include <cstring>
#include <xmmintrin.h>

#include "Runtime/Math/Matrix4x4f.h"

namespace
{
struct Columns
{
    __m128 c0, c1, c2, c3;
};

inline Columns LoadColumns(const Matrix4x4f& m)
{
    return Columns{_mm_loadu_ps(m.m_Data), _mm_loadu_ps(m.m_Data + 4), _mm_loadu_ps(m.m_Data + 8),
                   _mm_loadu_ps(m.m_Data + 12)};
}

// lhs x column: one multiply and three multiply-adds.
inline __m128 MulColumn(const Columns& lhs, __m128 column)
{
    __m128 r = _mm_mul_ps(lhs.c0, _mm_shuffle_ps(column, column, _MM_SHUFFLE(0, 0, 0, 0)));
    r = _mm_add_ps(r, _mm_mul_ps(lhs.c1, _mm_shuffle_ps(column, column, _MM_SHUFFLE(1, 1, 1, 1))));
    r = _mm_add_ps(r, _mm_mul_ps(lhs.c2, _mm_shuffle_ps(column, column, _MM_SHUFFLE(2, 2, 2, 2))));
    r = _mm_add_ps(r, _mm_mul_ps(lhs.c3, _mm_shuffle_ps(column, column, _MM_SHUFFLE(3, 3, 3, 3))));
    return r;
}

inline Columns Multiply(const Columns& lhs, const Columns& rhs)
{
    return Columns{MulColumn(lhs, rhs.c0), MulColumn(lhs, rhs.c1), MulColumn(lhs, rhs.c2), MulColumn(lhs, rhs.c3)};
}

inline void Store(const Columns& c, Matrix4x4f& out)
{
    _mm_storeu_ps(out.m_Data, c.c0);
    _mm_storeu_ps(out.m_Data + 4, c.c1);
    _mm_storeu_ps(out.m_Data + 8, c.c2);
    _mm_storeu_ps(out.m_Data + 12, c.c3);
}

inline __m128 TransformPoint(const Columns& m, const float* p)
{
    __m128 r = _mm_add_ps(_mm_mul_ps(m.c0, _mm_set1_ps(p[0])), m.c3);
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(p[1])));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(p[2])));
}

inline __m128 TransformDirection(const Columns& m, const float* d)
{
    __m128 r = _mm_mul_ps(m.c0, _mm_set1_ps(d[0]));
    r = _mm_add_ps(r, _mm_mul_ps(m.c1, _mm_set1_ps(d[1])));
    return _mm_add_ps(r, _mm_mul_ps(m.c2, _mm_set1_ps(d[2])));
}

// Writes the three x, y, z lanes only: nothing past the record's field is touched.
inline void Store3(float* out, __m128 v)
{
    float lanes[4];
    _mm_storeu_ps(lanes, v);
    std::memcpy(out, lanes, 12);
}

template<int ChannelSet, int CopyWords>
void StridedKernel(const void* source, const void* end, const void* extraSource, const Matrix4x4f& matrix,
                   void* destination, int stride)
{
    const Columns m = LoadColumns(matrix);
    const uint8_t* src = static_cast<const uint8_t*>(source);
    const uint8_t* extra = static_cast<const uint8_t*>(extraSource);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    const uint8_t* last = static_cast<const uint8_t*>(end);
    while (src != last)
    {
        float in[10];
        std::memcpy(in, src, ChannelSet == 0 ? 12 : ChannelSet == 1 ? 24 : 40);
        float* out = reinterpret_cast<float*>(dst);
        Store3(out, TransformPoint(m, in));
        size_t written = 12;
        if (ChannelSet >= 1)
        {
            Store3(out + 3, TransformDirection(m, in + 3));
            written = 24;
        }
        if (ChannelSet >= 2)
        {
            Store3(out + 6, TransformDirection(m, in + 6));
            out[9] = in[9];
            written = 40;
        }
        if (CopyWords > 0)
            std::memcpy(dst + written, extra, size_t(CopyWords) * 4);
        src += stride;
        extra += stride;
        dst += written + size_t(CopyWords) * 4;
    }
}

template<bool Normal, bool Tangent>
void SpriteKernel(const void* source, const void* end, const Matrix4x4f& matrix, void* destination, uint32_t color)
{
    const Columns m = LoadColumns(matrix);
    const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
    const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
    const uint8_t* src = static_cast<const uint8_t*>(source);
    uint8_t* dst = static_cast<uint8_t*>(destination);
    while (src != static_cast<const uint8_t*>(end))
    {
        float in[5];
        std::memcpy(in, src, 20);
        Store3(reinterpret_cast<float*>(dst), TransformPoint(m, in));
        dst += 12;
        if (Normal)
        {
            std::memcpy(dst, normal, 12);
            dst += 12;
        }
        if (Tangent)
        {
            std::memcpy(dst, tangent, 16);
            dst += 16;
        }
        std::memcpy(dst, &color, 4);
        std::memcpy(dst + 4, in + 3, 8);
        dst += 12;
        src += 20;
    }
}
} // namespace

void TransposeMatrix4x4(const Matrix4x4f& source, Matrix4x4f& destination)
{
    Columns c = LoadColumns(source);
    _MM_TRANSPOSE4_PS(c.c0, c.c1, c.c2, c.c3);
    Store(c, destination);
}

void MultiplyMatrixArray4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        Store(Multiply(LoadColumns(a[i]), LoadColumns(b[i])), out[i]);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f& base, const Matrix4x4f* a, const Matrix4x4f* b,
                                    Matrix4x4f* out, size_t count)
{
    if (count == 0)
        return;
    const Columns baseColumns = LoadColumns(base);
    Columns nextA = LoadColumns(a[0]);
    for (size_t i = 0; i < count; ++i)
    {
        const Columns currentA = nextA;
        const Columns currentB = LoadColumns(b[i]);
        // Look ahead, clamped to the last element so nothing past a is read.
        nextA = LoadColumns(a[i + 1 < count ? i + 1 : i]);
        Store(Multiply(Multiply(baseColumns, currentA), currentB), out[i]);
    }
}

#define BRUME_STRIDED_ROW(set)                                                                                         \
    {                                                                                                                  \
        StridedKernel<set, 0>, StridedKernel<set, 1>, StridedKernel<set, 2>, StridedKernel<set, 3>,                   \
            StridedKernel<set, 4>, StridedKernel<set, 5>                                                               \
    }
const StridedTransformKernel kStridedTransformKernels[3][6] = {BRUME_STRIDED_ROW(0), BRUME_STRIDED_ROW(1),
                                                               BRUME_STRIDED_ROW(2)};
#undef BRUME_STRIDED_ROW

void TransformVerticesStrided(const void* source, const void* end, const void* extraSource, const Matrix4x4f& matrix,
                              void* destination, int stride, int channelSet, int copiedBytes)
{
    kStridedTransformKernels[channelSet][copiedBytes / 4](source, end, extraSource, matrix, destination, stride);
}

void BuildSpriteVertices(const void* source, const void* end, const Matrix4x4f& matrix, void* destination,
                         uint32_t color)
{
    SpriteKernel<false, false>(source, end, matrix, destination, color);
}

void BuildSpriteVerticesWithNormal(const void* source, const void* end, const Matrix4x4f& matrix, void* destination,
                                   uint32_t color)
{
    SpriteKernel<true, false>(source, end, matrix, destination, color);
}

void BuildSpriteVerticesWithNormalTangent(const void* source, const void* end, const Matrix4x4f& matrix,
                                          void* destination, uint32_t color)
{
    SpriteKernel<true, true>(source, end, matrix, destination, color);
}
