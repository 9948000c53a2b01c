#pragma once
#include "Runtime/Math/Vector3f.h"

class Matrix3x3f;
struct Quaternionf;

// Left, right, bottom, top, near and far of a projection.
struct FrustumPlanes
{
    float left, right, bottom, top, zNear, zFar;
};

enum TransformScaleKind
{
    kNoScale = 0,
    kUniformScale = 1,
    kNonUniformScale = 2,
};

// 4x4 float matrix stored column by column: row r, column c is
// m_Data[c * 4 + r]. Columns 0-2 are the images of the axes, column 3 the
// translation. Vectors are columns multiplied on the right, so in A·B the
// transform B applies first. Projections look down -Z and map depth to -1 at
// the near and +1 at the far plane.
class Matrix4x4f
{
public:
    float m_Data[16];

    Matrix4x4f() = default;
    // Row by row, as a matrix is written on paper.
    constexpr Matrix4x4f(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                         float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
        : m_Data{m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33}
    {
    }

    float& Get(int row, int column) { return m_Data[column * 4 + row]; }
    const float& Get(int row, int column) const { return m_Data[column * 4 + row]; }
    float& operator[](int i) { return m_Data[i]; }
    const float& operator[](int i) const { return m_Data[i]; }

    Vector3f GetAxisX() const { return Vector3f(m_Data[0], m_Data[1], m_Data[2]); }
    Vector3f GetAxisY() const { return Vector3f(m_Data[4], m_Data[5], m_Data[6]); }
    Vector3f GetAxisZ() const { return Vector3f(m_Data[8], m_Data[9], m_Data[10]); }
    Vector3f GetPosition() const { return Vector3f(m_Data[12], m_Data[13], m_Data[14]); }

    // Upper 3x3 · p + translation (w taken as 1; the bottom row is not used).
    Vector3f MultiplyPoint3(const Vector3f& p) const
    {
        return Vector3f(m_Data[0] * p.x + m_Data[4] * p.y + m_Data[8] * p.z + m_Data[12],
                        m_Data[1] * p.x + m_Data[5] * p.y + m_Data[9] * p.z + m_Data[13],
                        m_Data[2] * p.x + m_Data[6] * p.y + m_Data[10] * p.z + m_Data[14]);
    }
    // Upper 3x3 · v.
    Vector3f MultiplyVector3(const Vector3f& v) const
    {
        return Vector3f(m_Data[0] * v.x + m_Data[4] * v.y + m_Data[8] * v.z,
                        m_Data[1] * v.x + m_Data[5] * v.y + m_Data[9] * v.z,
                        m_Data[2] * v.x + m_Data[6] * v.y + m_Data[10] * v.z);
    }

    Matrix4x4f& SetIdentity();
    Matrix4x4f& SetTranslate(const Vector3f& t);
    Matrix4x4f& SetScale(const Vector3f& s);
    // Columns 0-2 = a, b, c.
    Matrix4x4f& SetBasis(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    // Rows 0-2 = a, b, c.
    Matrix4x4f& SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c);
    Matrix4x4f& SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                    const Vector3f& z);
    Matrix4x4f& FromMatrix3x3(const Matrix3x3f& m);

    // this = this·diag(s, 1).
    Matrix4x4f& Scale(const Vector3f& s);
    // this = this·T(t).
    Matrix4x4f& Translate(const Vector3f& t);
    // this = this·b; b may be this.
    Matrix4x4f& operator*=(const Matrix4x4f& b);
    Matrix4x4f& Transpose();

    // Full cofactor expansion in double precision.
    float GetDeterminant() const;
    // General inverse; out may be this. A singular matrix gives false and 16 zeros.
    bool InvertFull(Matrix4x4f& out) const;
    // Inverse of the affine part (the bottom row is not read, and written as
    // (0, 0, 0, 1)). A near-singular 3x3 gives false and 16 zeros.
    bool InvertAffine(Matrix4x4f& out) const;

    Matrix4x4f& SetTR(const Vector3f& position, const Quaternionf& rotation);
    Matrix4x4f& SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // The inverse of SetTR.
    Matrix4x4f& SetTRInverse(const Vector3f& position, const Quaternionf& rotation);
    // Upper 3x3 as a unit quaternion.
    void GetRotation(Quaternionf& q) const;

    // Field of view in degrees, vertical.
    Matrix4x4f& SetPerspective(float fieldOfView, float aspect, float zNear, float zFar);
    Matrix4x4f& SetPerspectiveCotan(float cotangent, float zNear, float zFar);
    Matrix4x4f& SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar);
    Matrix4x4f& SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar);
    // Rewrites only the depth terms (elements 10 and 14) for new clip distances.
    void AdjustDepthRange(float zNear, float zFar);
    FrustumPlanes DecomposeProjection() const;

    TransformScaleKind ClassifyScale(float tolerance) const;
    float GetAxisXLength() const { return Magnitude(GetAxisX()); }

    static bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance);
    static void Copy(const Matrix4x4f& source, Matrix4x4f& destination);

    // out[i] = upper 3x3 · in[i]; nothing when count <= 0.
    void MultiplyVectorArray3x3(const Vector3f* in, Vector3f* out, int count) const;

    static const Matrix4x4f identity;

private:
    bool IsOrthographic() const;
};

inline constexpr Matrix4x4f Matrix4x4f::identity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

// out = a·b for full 4x4 matrices; out may be a or b.
void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);
// out = a·b for affine matrices (bottom rows not read, written as
// (0, 0, 0, 1)); out must be distinct from a and b.
void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out);

// Rotation matrix of a unit quaternion with zero translation.
void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m);

// Strided arrays (strides in bytes): directions by the upper 3x3; points by the
// upper 3x3 plus the translation.
void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                int count);
void TransformPointsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                            int count);

// Inline for speed: the general inverse is hot (camera and projection
// inverses every frame) and small.
namespace MatrixDetail
{
// Four floats processed together with the compiler's vector extension:
// plain lane-wise IEEE operations, nothing fused, so each lane's result is
// bit for bit the scalar one.
typedef float Float4 __attribute__((vector_size(16)));
typedef int Int4 __attribute__((vector_size(16)));

// Rows of 4 vectors -> columns, and back.
inline void Transpose4(Float4& a, Float4& b, Float4& c, Float4& d)
{
    const Float4 t0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Float4 t1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Float4 t2 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Float4 t3 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(t0, t2, 0, 1, 4, 5);
    b = __builtin_shufflevector(t0, t2, 2, 3, 6, 7);
    c = __builtin_shufflevector(t1, t3, 0, 1, 4, 5);
    d = __builtin_shufflevector(t1, t3, 2, 3, 6, 7);
}

// Lane C of v in all four lanes.
template<int C>
inline Float4 Broadcast(Float4 v)
{
    return __builtin_shufflevector(v, v, C, C, C, C);
}

// One row of (matrix | identity).
struct InverseRow
{
    Float4 left, right;
};

// Puts the row with the larger magnitude in column C above (the lower one
// only when strictly larger).
template<int C>
inline void Order(InverseRow& upper, InverseRow& lower)
{
    if (__builtin_fabsf(lower.left[C]) > __builtin_fabsf(upper.left[C]))
    {
        const InverseRow t = upper;
        upper = lower;
        lower = t;
    }
}

// Subtracts m (in every lane) times the pivot row. Left-half columns before
// the pivot's are updated too, but never read again. Right-half columns
// whose pivot entry is zero are left alone, which keeps infinities and NaNs
// of m out of them.
inline void Eliminate(InverseRow& row, const InverseRow& pivot, Float4 m)
{
    row.left -= m * pivot.left;
    const Int4 nonZero = pivot.right != Float4{};
    row.right -= reinterpret_cast<Float4>(reinterpret_cast<Int4>(m * pivot.right) & nonZero);
}
} // namespace MatrixDetail

inline bool Matrix4x4f::InvertFull(Matrix4x4f& out) const
{
    using namespace MatrixDetail;
    // Gauss-Jordan on four rows of (matrix | identity) with partial pivoting.
    InverseRow r0, r1, r2, r3;
    __builtin_memcpy(&r0.left, m_Data + 0, 16);
    __builtin_memcpy(&r1.left, m_Data + 4, 16);
    __builtin_memcpy(&r2.left, m_Data + 8, 16);
    __builtin_memcpy(&r3.left, m_Data + 12, 16);
    Transpose4(r0.left, r1.left, r2.left, r3.left); // columns -> rows
    r0.right = Float4{1, 0, 0, 0};
    r1.right = Float4{0, 1, 0, 0};
    r2.right = Float4{0, 0, 1, 0};
    r3.right = Float4{0, 0, 0, 1};

    auto fail = [&out]() {
        __builtin_memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    };

    // Column 0: bubble the largest magnitude up from the bottom.
    Order<0>(r2, r3);
    Order<0>(r1, r2);
    Order<0>(r0, r1);
    if (r0.left[0] == 0.0f)
        return fail();
    {
        const Float4 p0 = Broadcast<0>(r0.left);
        Eliminate(r1, r0, Broadcast<0>(r1.left) / p0);
        Eliminate(r2, r0, Broadcast<0>(r2.left) / p0);
        Eliminate(r3, r0, Broadcast<0>(r3.left) / p0);
    }

    // Column 1.
    Order<1>(r2, r3);
    Order<1>(r1, r2);
    if (r1.left[1] == 0.0f)
        return fail();
    {
        const Float4 p1 = Broadcast<1>(r1.left);
        Eliminate(r2, r1, Broadcast<1>(r2.left) / p1);
        Eliminate(r3, r1, Broadcast<1>(r3.left) / p1);
    }

    // Column 2.
    Order<2>(r2, r3);
    if (r2.left[2] == 0.0f)
        return fail();
    Eliminate(r3, r2, Broadcast<2>(r3.left) / Broadcast<2>(r2.left));

    if (r3.left[3] == 0.0f)
        return fail();

    // Back substitution, bottom row first, each row scaled by its pivot's reciprocal.
    const Float4 one = Float4{1, 1, 1, 1};
    Float4 i3 = r3.right * (one / Broadcast<3>(r3.left));
    Float4 i2 = (one / Broadcast<2>(r2.left)) * (r2.right - i3 * Broadcast<3>(r2.left));
    Float4 i1 = r1.right - i3 * Broadcast<3>(r1.left);
    Float4 i0 = r0.right - i3 * Broadcast<3>(r0.left);
    i1 = (one / Broadcast<1>(r1.left)) * (i1 - i2 * Broadcast<2>(r1.left));
    i0 -= i2 * Broadcast<2>(r0.left);
    i0 = (one / Broadcast<0>(r0.left)) * (i0 - i1 * Broadcast<1>(r0.left));

    // Rows of the work array are rows of the result.
    Transpose4(i0, i1, i2, i3);
    __builtin_memcpy(out.m_Data + 0, &i0, 16);
    __builtin_memcpy(out.m_Data + 4, &i1, 16);
    __builtin_memcpy(out.m_Data + 8, &i2, 16);
    __builtin_memcpy(out.m_Data + 12, &i3, 16);
    return true;
}

