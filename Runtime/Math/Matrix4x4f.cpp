#include "Runtime/Math/Matrix4x4f.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"

namespace
{
inline void SetRotationPart(Matrix4x4f& m, const Quaternionf& q)
{
    const float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;

    m.m_Data[0] = 1.0f - (yy + zz);
    m.m_Data[1] = xy + wz;
    m.m_Data[2] = xz - wy;
    m.m_Data[3] = 0.0f;
    m.m_Data[4] = xy - wz;
    m.m_Data[5] = 1.0f - (xx + zz);
    m.m_Data[6] = yz + wx;
    m.m_Data[7] = 0.0f;
    m.m_Data[8] = xz + wy;
    m.m_Data[9] = yz - wx;
    m.m_Data[10] = 1.0f - (xx + yy);
    m.m_Data[11] = 0.0f;
    m.m_Data[12] = 0.0f;
    m.m_Data[13] = 0.0f;
    m.m_Data[14] = 0.0f;
    m.m_Data[15] = 1.0f;
}
} // namespace

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& m)
{
    SetRotationPart(m, q);
}

void Matrix4x4f::Copy(const Matrix4x4f& source, Matrix4x4f& destination)
{
    std::memcpy(destination.m_Data, source.m_Data, sizeof(destination.m_Data));
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    // Column j of the product is a's columns weighted by column j of b. Every
    // input is read into locals first so that out may alias a or b.
    float r[16];
    const float* A = a.m_Data;
    const float* B = b.m_Data;
    for (int j = 0; j < 4; ++j)
    {
        const float b0 = B[j * 4 + 0], b1 = B[j * 4 + 1], b2 = B[j * 4 + 2], b3 = B[j * 4 + 3];
        for (int i = 0; i < 4; ++i)
            r[j * 4 + i] = A[i] * b0 + A[4 + i] * b1 + A[8 + i] * b2 + A[12 + i] * b3;
    }
    std::memcpy(out.m_Data, r, sizeof(r));
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out)
{
    const float* A = a.m_Data;
    const float* B = b.m_Data;
    float* O = out.m_Data;
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            O[c * 4 + r] = A[r] * B[c * 4] + A[4 + r] * B[c * 4 + 1] + A[8 + r] * B[c * 4 + 2];
        O[c * 4 + 3] = 0.0f;
    }
    for (int r = 0; r < 3; ++r)
        O[12 + r] = A[12 + r] + (A[r] * B[12] + A[4 + r] * B[13] + A[8 + r] * B[14]);
    O[15] = 1.0f;
}

Matrix4x4f& Matrix4x4f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& t)
{
    *this = identity;
    m_Data[12] = t.x;
    m_Data[13] = t.y;
    m_Data[14] = t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& s)
{
    *this = identity;
    m_Data[0] = s.x;
    m_Data[5] = s.y;
    m_Data[10] = s.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return SetPositionAndBasis(Vector3f::zero, a, b, c);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    SetBasis(a, b, c);
    for (int r = 0; r < 3; ++r)
        for (int col = r + 1; col < 3; ++col)
            std::swap(Get(r, col), Get(col, r));
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z)
{
    *this = Matrix4x4f(x.x, y.x, z.x, position.x, x.y, y.y, z.y, position.y, x.z, y.z, z.z, position.z, 0, 0, 0, 1);
    return *this;
}

Matrix4x4f& Matrix4x4f::FromMatrix3x3(const Matrix3x3f& m)
{
    *this = identity;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix4x4f& Matrix4x4f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 4; ++r)
            m_Data[c * 4 + r] *= s[c];
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& t)
{
    for (int r = 0; r < 4; ++r)
        m_Data[12 + r] += m_Data[r] * t.x + m_Data[4 + r] * t.y + m_Data[8 + r] * t.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::operator*=(const Matrix4x4f& b)
{
    Matrix4x4f product;
    MultiplyMatrices4x4(*this, b, product);
    Copy(product, *this);
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose()
{
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap(Get(r, c), Get(c, r));
    return *this;
}

float Matrix4x4f::GetDeterminant() const
{
    double m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = m_Data[i];
    auto at = [&m](int r, int c) { return m[c * 4 + r]; };

    // 2x2 minors of rows 2 and 3, then expansion along row 0 with row 1 as the
    // second factor of each 3x3 minor.
    const double s01 = at(2, 0) * at(3, 1) - at(2, 1) * at(3, 0);
    const double s02 = at(2, 0) * at(3, 2) - at(2, 2) * at(3, 0);
    const double s03 = at(2, 0) * at(3, 3) - at(2, 3) * at(3, 0);
    const double s12 = at(2, 1) * at(3, 2) - at(2, 2) * at(3, 1);
    const double s13 = at(2, 1) * at(3, 3) - at(2, 3) * at(3, 1);
    const double s23 = at(2, 2) * at(3, 3) - at(2, 3) * at(3, 2);

    const double c0 = at(1, 1) * s23 - at(1, 2) * s13 + at(1, 3) * s12;
    const double c1 = at(1, 0) * s23 - at(1, 2) * s03 + at(1, 3) * s02;
    const double c2 = at(1, 0) * s13 - at(1, 1) * s03 + at(1, 3) * s01;
    const double c3 = at(1, 0) * s12 - at(1, 1) * s02 + at(1, 2) * s01;

    return float(at(0, 0) * c0 - at(0, 1) * c1 + at(0, 2) * c2 - at(0, 3) * c3);
}

bool Matrix4x4f::InvertAffine(Matrix4x4f& out) const
{
    const float m00 = Get(0, 0), m01 = Get(0, 1), m02 = Get(0, 2);
    const float m10 = Get(1, 0), m11 = Get(1, 1), m12 = Get(1, 2);
    const float m20 = Get(2, 0), m21 = Get(2, 1), m22 = Get(2, 2);

    // Positive and negative contributions are summed apart, which keeps the
    // cancellation to one final addition.
    float positive = 0.0f, negative = 0.0f;
    auto add = [&](float p) {
        if (p >= 0.0f)
            positive += p;
        else
            negative += p;
    };
    auto subtract = [&](float p) {
        if (p > 0.0f)
            negative -= p;
        else
            positive -= p;
    };
    add(m00 * m11 * m22);
    add(m10 * m21 * m02);
    add(m20 * m01 * m12);
    subtract(m20 * m11 * m02);
    subtract(m10 * m01 * m22);
    subtract(m00 * m21 * m12);
    const float det = positive + negative;

    if (double(det * det) < 1e-25)
    {
        std::memset(out.m_Data, 0, sizeof(out.m_Data));
        return false;
    }

    const float invDet = 1.0f / det;
    const float i00 = (m11 * m22 - m21 * m12) * invDet;
    const float i01 = -(m01 * m22 - m21 * m02) * invDet;
    const float i02 = (m01 * m12 - m11 * m02) * invDet;
    const float i10 = -(m10 * m22 - m20 * m12) * invDet;
    const float i11 = (m00 * m22 - m20 * m02) * invDet;
    const float i12 = -(m00 * m12 - m10 * m02) * invDet;
    const float i20 = (m10 * m21 - m20 * m11) * invDet;
    const float i21 = -(m00 * m21 - m20 * m01) * invDet;
    const float i22 = (m00 * m11 - m10 * m01) * invDet;
    const float tx = Get(0, 3), ty = Get(1, 3), tz = Get(2, 3);

    out = Matrix4x4f(i00, i01, i02, -(i00 * tx + i01 * ty + i02 * tz),
                     i10, i11, i12, -(i10 * tx + i11 * ty + i12 * tz),
                     i20, i21, i22, -(i20 * tx + i21 * ty + i22 * tz),
                     0, 0, 0, 1);
    return true;
}

Matrix4x4f& Matrix4x4f::SetTR(const Vector3f& position, const Quaternionf& rotation)
{
    SetRotationPart(*this, rotation);
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale)
{
    SetRotationPart(*this, rotation);
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m_Data[c * 4 + r] *= scale[c];
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation)
{
    SetRotationPart(*this, Conjugate(rotation));
    Translate(-position);
    return *this;
}

void Matrix4x4f::GetRotation(Quaternionf& q) const
{
    Matrix3x3f m;
    m.FromMatrix4x4(*this);
    MatrixToQuaternion(m, q);
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fieldOfView, float aspect, float zNear, float zFar)
{
    const float theta = fieldOfView * 0.5f / 360.0f * 2.0f * 3.14159265358979323846f;
    const float cotangent = std::cos(theta) / std::sin(theta);
    SetPerspectiveCotan(cotangent, zNear, zFar);
    m_Data[0] = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float depth = zNear - zFar;
    m_Data[0] = cotangent;
    m_Data[5] = cotangent;
    m_Data[10] = (zNear + zFar) / depth;
    m_Data[11] = -1.0f;
    m_Data[14] = 2.0f * zNear * zFar / depth;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float width = right - left, height = top - bottom, depth = zFar - zNear;
    m_Data[0] = 2.0f / width;
    m_Data[12] = -(left + right) / width;
    m_Data[5] = 2.0f / height;
    m_Data[13] = -(bottom + top) / height;
    m_Data[10] = -2.0f / depth;
    m_Data[14] = -(zNear + zFar) / depth;
    m_Data[15] = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    std::memset(m_Data, 0, sizeof(m_Data));
    const float width = right - left, height = top - bottom, depth = zFar - zNear;
    m_Data[0] = 2.0f * zNear / width;
    m_Data[5] = 2.0f * zNear / height;
    m_Data[8] = (left + right) / width;
    m_Data[9] = (bottom + top) / height;
    m_Data[10] = -(zNear + zFar) / depth;
    m_Data[11] = -1.0f;
    m_Data[14] = -(2.0f * zFar * zNear) / depth;
    return *this;
}

bool Matrix4x4f::IsOrthographic() const
{
    return m_Data[3] == 0.0f && m_Data[7] == 0.0f && m_Data[11] == 0.0f && m_Data[15] == 1.0f;
}

void Matrix4x4f::AdjustDepthRange(float zNear, float zFar)
{
    const float depth = zFar - zNear;
    if (IsOrthographic())
    {
        m_Data[10] = -2.0f / depth;
        m_Data[14] = -(zNear + zFar) / depth;
    }
    else
    {
        m_Data[10] = -(zNear + zFar) / depth;
        m_Data[14] = -2.0f * zFar * zNear / depth;
    }
}

FrustumPlanes Matrix4x4f::DecomposeProjection() const
{
    const float* M = m_Data;
    FrustumPlanes p;
    if (IsOrthographic())
    {
        p.zNear = (M[14] + 1.0f) / M[10];
        p.zFar = (M[14] - 1.0f) / M[10];
        p.left = (-1.0f - M[12]) / M[0];
        p.right = (1.0f - M[12]) / M[0];
        p.bottom = (-1.0f - M[13]) / M[5];
        p.top = (1.0f - M[13]) / M[5];
    }
    else
    {
        p.zNear = M[14] / (M[10] - 1.0f);
        p.zFar = M[14] / (M[10] + 1.0f);
        p.left = p.zNear * (M[8] - 1.0f) / M[0];
        p.right = p.zNear * (M[8] + 1.0f) / M[0];
        p.bottom = p.zNear * (M[9] - 1.0f) / M[5];
        p.top = p.zNear * (M[9] + 1.0f) / M[5];
    }
    return p;
}

TransformScaleKind Matrix4x4f::ClassifyScale(float tolerance) const
{
    const float a = SqrMagnitude(GetAxisX());
    const float b = SqrMagnitude(GetAxisY());
    const float c = SqrMagnitude(GetAxisZ());
    const float minimum = std::fmin(a, std::fmin(b, c));
    const float maximum = std::fmax(a, std::fmax(b, c));
    if (minimum >= 1.0f - tolerance && maximum <= 1.0f + tolerance)
        return kNoScale;
    if (minimum != 0.0f && 1.0f + tolerance > std::sqrt(maximum) / std::sqrt(minimum))
        return kUniformScale;
    return kNonUniformScale;
}

bool Matrix4x4f::CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.m_Data[i] - b.m_Data[i]) <= tolerance))
            return false;
    return true;
}

void Matrix4x4f::MultiplyVectorArray3x3(const Vector3f* in, Vector3f* out, int count) const
{
    for (int i = 0; i < count; ++i)
        out[i] = MultiplyVector3(in[i]);
}

void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride,
                                int count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformPointsStrided(const Matrix4x4f& m, const void* in, int inStride, void* out, int outStride, int count)
{
    const char* src = static_cast<const char*>(in);
    char* dst = static_cast<char*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride)
    {
        Vector3f p;
        std::memcpy(&p, src, sizeof(p));
        p = m.MultiplyPoint3(p);
        std::memcpy(dst, &p, sizeof(p));
    }
}
