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
