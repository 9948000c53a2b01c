#include "Runtime/Math/Quaternionf.h"

#include <cmath>

#include "Runtime/Math/Matrix3x3f.h"

namespace
{
constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = 1.57079632679489661923f;

// The first-, middle- and last-applied axis of each order, and the sign that
// turns the arcsine of s into the middle angle.
struct OrderAxes
{
    int first, middle, last;
    float middleSign;
};
constexpr OrderAxes kOrderAxes[6] = {
    {0, 1, 2, -1.0f}, // XYZ
    {0, 2, 1, 1.0f},  // XZY
    {1, 2, 0, -1.0f}, // YZX
    {1, 0, 2, 1.0f},  // YXZ
    {2, 0, 1, -1.0f}, // ZXY
    {2, 1, 0, 1.0f},  // ZYX
};

// What both conversions to Euler angles need of q for one order: s (twice the
// product sum that is the sine of the middle angle, up to its sign) and, for
// the two outer axes, the arctangent's numerator and denominator.
struct EulerTerms
{
    float s;
    float numerator[3];
    float denominator[3];
};

EulerTerms ComputeEulerTerms(const Quaternionf& q, int order)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float xx = x * x, yy = y * y, zz = z * z, ww = w * w;
    const float xy = x * y, xz = x * z, xw = x * w, yz = y * z, yw = y * w, zw = z * w;

    EulerTerms t = {};
    switch (order)
    {
    case kOrderXYZ:
        t.s = 2.0f * (xz - yw);
        t.numerator[0] = 2.0f * (yz + xw), t.denominator[0] = ww - xx - yy + zz;
        t.numerator[2] = 2.0f * (xy + zw), t.denominator[2] = ww + xx - yy - zz;
        break;
    case kOrderXZY:
        t.s = 2.0f * (xy + zw);
        t.numerator[0] = 2.0f * (xw - yz), t.denominator[0] = ww - xx + yy - zz;
        t.numerator[1] = 2.0f * (yw - xz), t.denominator[1] = ww + xx - yy - zz;
        break;
    case kOrderYZX:
        t.s = 2.0f * (xy - zw);
        t.numerator[0] = 2.0f * (yz + xw), t.denominator[0] = ww - xx + yy - zz;
        t.numerator[1] = 2.0f * (xz + yw), t.denominator[1] = ww + xx - yy - zz;
        break;
    case kOrderYXZ:
        t.s = 2.0f * (yz + xw);
        t.numerator[1] = 2.0f * (yw - xz), t.denominator[1] = ww - xx - yy + zz;
        t.numerator[2] = 2.0f * (zw - xy), t.denominator[2] = ww - xx + yy - zz;
        break;
    case kOrderZXY:
        t.s = 2.0f * (yz - xw);
        t.numerator[1] = 2.0f * (xz + yw), t.denominator[1] = ww - xx - yy + zz;
        t.numerator[2] = 2.0f * (xy + zw), t.denominator[2] = ww - xx + yy - zz;
        break;
    case kOrderZYX:
        t.s = 2.0f * (xz + yw);
        t.numerator[0] = 2.0f * (xw - yz), t.denominator[0] = ww - xx - yy + zz;
        t.numerator[2] = 2.0f * (zw - xy), t.denominator[2] = ww + xx - yy - zz;
        break;
    }
    return t;
}

// Gimbal lock: the one angle left is the rotation about axis k, read from the
// quaternion's component along k; m and n are its other two vector components.
// Returns (numerator, denominator) without the constant factors.
void LockedAngleTerms(const Quaternionf& q, int k, float& numerator, float& denominator)
{
    const float kc = q[k], m = q[(k + 1) % 3], n = q[(k + 2) % 3];
    const float mn = m * m + n * n;
    numerator = kc * q.w * mn;
    denominator = (q.w * q.w - kc * kc) * mn;
}

// Polynomial arctangent, |error| about 1e-6 on [0, 1]; terms added from the
// lowest order up.
float AtanPolynomial(float t)
{
    static constexpr float kCoefficients[7] = {0.999999464f, -0.333264589f, 0.198815241f, -0.13487266f,
                                               0.0838713571f, -0.0370131433f, 0.0078625083f};
    const float t2 = t * t;
    float power = 1.0f;
    float sum = 0.0f;
    for (float c : kCoefficients)
    {
        sum += c * power;
        power *= t2;
    }
    return t * sum;
}

// atan of t >= 0; +infinity gives exactly pi/2.
float AtanApproxPositive(float t)
{
    if (t > 1.0f)
        return kHalfPi - AtanPolynomial(1.0f / t);
    return AtanPolynomial(t);
}

float Atan2Approx(float n, float d)
{
    float a = AtanApproxPositive(std::fabs(n / d));
    if (std::signbit(d))
        a = kPi - a;
    return std::copysign(a, n);
}

// asin(s) as atan(s / sqrt(1 - s^2)); s = +-1 gives +-pi/2 exactly.
float AsinApprox(float s)
{
    const float r = 1.0f / std::sqrt(1.0f - s * s);
    const float t = s * r;
    return std::copysign(AtanApproxPositive(std::fabs(t)), t);
}
} // namespace

Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order)
{
    const float sx = std::sin(angles.x * 0.5f), cx = std::cos(angles.x * 0.5f);
    const float sy = std::sin(angles.y * 0.5f), cy = std::cos(angles.y * 0.5f);
    const float sz = std::sin(angles.z * 0.5f), cz = std::cos(angles.z * 0.5f);
    const Quaternionf qx(sx, 0.0f, 0.0f, cx);
    const Quaternionf qy(0.0f, sy, 0.0f, cy);
    const Quaternionf qz(0.0f, 0.0f, sz, cz);

    switch (order)
    {
    case kOrderXYZ: return (qz * qy) * qx;
    case kOrderXZY: return (qy * qz) * qx;
    case kOrderYZX: return (qx * qz) * qy;
    case kOrderYXZ: return (qz * qx) * qy;
    case kOrderZXY: return (qy * qx) * qz;
    case kOrderZYX: return (qx * qy) * qz;
    }
    return Quaternionf::identity;
}

Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order)
{
    if (unsigned(order) > kOrderZYX)
        return Vector3f::zero;
    const OrderAxes& axes = kOrderAxes[order];
    const EulerTerms t = ComputeEulerTerms(q, order);

    float angle[3];
    const double clamped = std::fmax(-1.0, std::fmin(1.0, double(t.s)));
    angle[axes.middle] = float(double(axes.middleSign) * std::asin(clamped));

    if (!(std::fabs(t.s * 0.5f) < 0.499999f))
    {
        float numerator, denominator;
        LockedAngleTerms(q, axes.last, numerator, denominator);
        angle[axes.first] = 0.0f;
        angle[axes.last] = std::atan2(2.0f * numerator, denominator);
    }
    else
    {
        angle[axes.first] = std::atan2(t.numerator[axes.first], t.denominator[axes.first]);
        angle[axes.last] = std::atan2(t.numerator[axes.last], t.denominator[axes.last]);
    }
    return Vector3f(angle[0], angle[1], angle[2]);
}

Vector3f QuaternionToEulerSimd(const Quaternionf& q, RotationOrder order)
{
    if (unsigned(order) > kOrderZYX)
        return Vector3f::zero;
    const OrderAxes& axes = kOrderAxes[order];
    const EulerTerms t = ComputeEulerTerms(q, order);

    float angle[3];
    if (!(t.s * t.s < 0.99999595f))
    {
        const float s = std::fmax(-1.0f, std::fmin(1.0f, t.s));
        float numerator, denominator;
        LockedAngleTerms(q, axes.first, numerator, denominator);
        angle[axes.middle] = axes.middleSign * AsinApprox(s);
        angle[axes.first] = Atan2Approx(8.0f * numerator, 4.0f * denominator);
        angle[axes.last] = 0.0f;
    }
    else
    {
        angle[axes.middle] = axes.middleSign * AsinApprox(t.s);
        angle[axes.first] = Atan2Approx(t.numerator[axes.first], t.denominator[axes.first]);
        angle[axes.last] = Atan2Approx(t.numerator[axes.last], t.denominator[axes.last]);
    }
    return Vector3f(angle[0], angle[1], angle[2]);
}

void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q)
{
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f)
    {
        const float r = std::sqrt(trace + 1.0f);
        const float f = 0.5f / r;
        q.w = 0.5f * r;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * f;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * f;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * f;
    }
    else
    {
        static constexpr int kNext[3] = {1, 2, 0};
        int i = m.Get(1, 1) > m.Get(0, 0) ? 1 : 0;
        if (m.Get(2, 2) > m.Get(i, i))
            i = 2;
        const int j = kNext[i], k = kNext[j];
        const float r = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        const float f = 0.5f / r;
        q[i] = 0.5f * r;
        q.w = (m.Get(k, j) - m.Get(j, k)) * f;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * f;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * f;
    }
    const float length = std::sqrt(Dot(q, q));
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& m)
{
    const float viewLength = Magnitude(view);
    if (viewLength < 1e-5f)
    {
        m.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float rightLength = Magnitude(x);
    if (rightLength < 1e-5f)
    {
        m.SetIdentity();
        return false;
    }
    x /= rightLength;
    const Vector3f y = Cross(z, x);
    if (!(std::fabs(SqrMagnitude(y) - 1.0f) <= 1e-6f))
        return false;

    m.SetColumn(0, x);
    m.SetColumn(1, y);
    m.SetColumn(2, z);
    return true;
}

bool LookRotationToQuaternion(const Vector3f& view, const Vector3f& up, Quaternionf& q)
{
    Matrix3x3f m;
    if (!LookRotationToMatrix(view, up, m))
        return false;
    MatrixToQuaternion(m, q);
    return true;
}

void FromToRotation(const Vector3f& from, const Vector3f& to, Matrix3x3f& m)
{
    const double kNearlyOne = 1.0 - double(1e-6f);
    const float e = Dot(from, to);
    if (double(e) > kNearlyOne)
    {
        m.SetIdentity();
        return;
    }
    if (double(e) < -kNearlyOne)
    {
        // Opposite directions: a half turn about an axis perpendicular to from.
        Vector3f left(0.0f, from.z, -from.y);
        if (double(from.y * from.y + from.z * from.z) < double(1e-6f))
            left = Vector3f(-from.z, 0.0f, from.x);
        left = Normalize(left);
        const Vector3f up = Cross(left, from);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m.Get(r, c) = up[r] * up[c] - from[r] * from[c] - left[r] * left[c];
        return;
    }

    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x, hvz = h * v.z, hvxy = hvx * v.y, hvxz = hvx * v.z, hvyz = hvz * v.y;
    m.Get(0, 0) = e + hvx * v.x;
    m.Get(0, 1) = hvxy - v.z;
    m.Get(0, 2) = hvxz + v.y;
    m.Get(1, 0) = hvxy + v.z;
    m.Get(1, 1) = e + h * v.y * v.y;
    m.Get(1, 2) = hvyz - v.x;
    m.Get(2, 0) = hvxz - v.y;
    m.Get(2, 1) = hvyz + v.x;
    m.Get(2, 2) = e + hvz * v.z;
}

Quaternionf FromToQuaternion(const Vector3f& from, const Vector3f& to)
{
    Matrix3x3f m;
    FromToRotation(from, to, m);
    Quaternionf q;
    MatrixToQuaternion(m, q);
    return q;
}

Quaternionf Slerp(const Quaternionf& a, const Quaternionf& b, float t)
{
    Quaternionf end = b;
    float d = Dot(a, b);
    if (d < 0.0f)
    {
        end = Quaternionf(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }

    Quaternionf result;
    if (d < 0.95f)
    {
        const float theta = std::acos(d);
        const float wa = std::sin((1.0f - t) * theta);
        const float wb = std::sin(t * theta);
        const float invSin = 1.0f / std::sin(theta);
        for (int i = 0; i < 4; ++i)
            result[i] = (a[i] * wa + end[i] * wb) * invSin;
        return result;
    }

    // Nearly parallel: the normalised linear blend is accurate and avoids
    // dividing by a tiny sine.
    for (int i = 0; i < 4; ++i)
        result[i] = a[i] + (end[i] - a[i]) * t;
    const float length = std::sqrt(Dot(result, result));
    for (int i = 0; i < 4; ++i)
        result[i] /= length;
    return result;
}

float AngularDistance(const Quaternionf& a, const Quaternionf& b)
{
    return 2.0f * std::acos(std::fmin(std::fabs(Dot(a, b)), 1.0f));
}
