#include "Runtime/Math/Matrix3x3f.h"

#include <utility>

#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m)
{
    Matrix4x4f full;
    QuaternionToMatrix(q, full);
    m.FromMatrix4x4(full);
}

Matrix3x3f& Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            Get(r, c) = m.Get(r, c);
    return *this;
}

Matrix3x3f& Matrix3x3f::SetIdentity()
{
    *this = identity;
    return *this;
}

Matrix3x3f& Matrix3x3f::Scale(const Vector3f& s)
{
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            m_Data[c * 3 + r] *= s[c];
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose()
{
    std::swap(Get(0, 1), Get(1, 0));
    std::swap(Get(0, 2), Get(2, 0));
    std::swap(Get(1, 2), Get(2, 1));
    return *this;
}

Matrix3x3f& Matrix3x3f::operator*=(const Matrix3x3f& b)
{
    // Row by row: a finished row of this is no longer needed by later rows.
    for (int r = 0; r < 3; ++r)
    {
        float row[3];
        for (int c = 0; c < 3; ++c)
            row[c] = Get(r, 0) * b.Get(0, c) + Get(r, 1) * b.Get(1, c) + Get(r, 2) * b.Get(2, c);
        for (int c = 0; c < 3; ++c)
            Get(r, c) = row[c];
    }
    return *this;
}

bool Matrix3x3f::Invert()
{
    Matrix4x4f full;
    full.FromMatrix3x3(*this);
    const bool ok = full.InvertFull(full);
    FromMatrix4x4(full);
    return ok;
}

bool Matrix3x3f::InvertTranspose()
{
    const bool ok = Invert();
    Transpose();
    return ok;
}
