#include "Runtime/GfxDevice/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Math/Quaternionf.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Vector3f Min(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
}

Vector3f Max(const Vector3f& a, const Vector3f& b)
{
    return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
}

// |R| e for a 3x3 matrix given as a function of (row, column).
template<typename Get>
Vector3f AbsTimes(Get get, const Vector3f& e)
{
    Vector3f r;
    for (int row = 0; row < 3; ++row)
        r[row] = std::fabs(get(row, 0)) * e.x + std::fabs(get(row, 1)) * e.y + std::fabs(get(row, 2)) * e.z;
    return r;
}

float SquaredExcess(const Vector3f& p, const AABB& box)
{
    float sum = 0;
    for (int i = 0; i < 3; ++i)
    {
        const float d = std::max(std::fabs(p[i] - box.m_Center[i]) - box.m_Extent[i], 0.0f);
        sum += d * d;
    }
    return sum;
}

inline float Cross2(const Vector2f& a, const Vector2f& b)
{
    return a.x * b.y - a.y * b.x;
}
} // namespace

// ---------------------------------------------------------------- boxes

void AABB::ComputeCorners(Vector3f out[8]) const
{
    const Vector3f mn = GetMin(), mx = GetMax();
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? mx.x : mn.x, (i & 2) ? mx.y : mn.y, (i & 4) ? mx.z : mn.z);
}

BoundsMinMax BoundsMinMax::Empty()
{
    return BoundsMinMax{Vector3f(kInfinity, kInfinity, kInfinity), Vector3f(-kInfinity, -kInfinity, -kInfinity)};
}

void BoundsMinMax::Encapsulate(const Vector3f& p)
{
    min = Min(min, p);
    max = Max(max, p);
}

BoundsMinMax BoundsMinMax::TransformByMatrix(const BoundsMinMax& box, const Matrix4x4f& m)
{
    BoundsMinMax r = Empty();
    for (int i = 0; i < 8; ++i)
        r.Encapsulate(m.MultiplyPoint3(Vector3f((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y,
                                                (i & 4) ? box.max.z : box.min.z)));
    return r;
}

float PointToBoxSquaredDistance(const Vector3f& p, const AABB& box)
{
    return SquaredExcess(p, box);
}

bool BoxContainsPoint(const AABB& box, const Vector3f& p)
{
    for (int i = 0; i < 3; ++i)
        if (!(box.m_Center[i] - box.m_Extent[i] <= p[i] && p[i] <= box.m_Center[i] + box.m_Extent[i]))
            return false;
    return true;
}

bool BoxContainsBox(const AABB& inner, const AABB& outer)
{
    const Vector3f imn = inner.GetMin(), imx = inner.GetMax(), omn = outer.GetMin(), omx = outer.GetMax();
    for (int i = 0; i < 3; ++i)
        if (!(imn[i] >= omn[i] && imx[i] <= omx[i]))
            return false;
    return true;
}

AABB BoxToWorldByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f c = r.MultiplyVector3(box.m_Center) + position;
    return AABB(c, AbsTimes([&](int row, int col) { return r.Get(row, col); }, box.m_Extent));
}

AABB BoxToLocalByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation)
{
    Quaternionf inverse = rotation;
    inverse.x = -inverse.x;
    inverse.y = -inverse.y;
    inverse.z = -inverse.z;
    Matrix3x3f r;
    QuaternionToMatrix(inverse, r);
    const Vector3f c = r.MultiplyVector3(box.m_Center - position);
    return AABB(c, AbsTimes([&](int row, int col) { return r.Get(row, col); }, box.m_Extent));
}

AABB BoxThroughMatrix(const AABB& box, const Matrix4x4f& m)
{
    return AABB(m.MultiplyPoint3(box.m_Center), AbsTimes([&](int row, int col) { return m.Get(row, col); }, box.m_Extent));
}

AABB BoxThroughMatrixByCorners(const AABB& box, const Matrix4x4f& m)
{
    Vector3f corners[8];
    box.ComputeCorners(corners);
    BoundsMinMax b = BoundsMinMax::Empty();
    for (const Vector3f& c : corners)
        b.Encapsulate(m.MultiplyPoint3(c));
    return AABB((b.min + b.max) * 0.5f, (b.max - b.min) * 0.5f);
}

bool BoxesOverlap(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool BoxesTouch(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool MinMaxBoxesOverlap(const BoundsMinMax& a, const BoundsMinMax& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.min[i] > b.max[i] || a.max[i] < b.min[i])
            return false;
    return true;
}

bool IntersectMinMaxBoxes(const BoundsMinMax& a, const BoundsMinMax& b, BoundsMinMax& out)
{
    if (!MinMaxBoxesOverlap(a, b))
        return false;
    out.min = Max(a.min, b.min);
    out.max = Min(a.max, b.max);
    return true;
}

bool SphereOverlapsBox(const AABB& box, const Sphere& sphere)
{
    return SquaredExcess(sphere.center, box) < sphere.radius * sphere.radius;
}

bool SphereOverlapsTransformedBox(const AABB& box, const Matrix4x4f& m, int mode, const Sphere& sphere)
{
    const float r = sphere.radius;
    if ((mode & 2) != 0)
    {
        const Vector3f c = m.MultiplyPoint3(box.m_Center);
        const Vector3f toSphere = sphere.center - c;
        if (SqrMagnitude(toSphere) < r * r)
            return true;
        Vector3f axes[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
        float lengths[3];
        for (int i = 0; i < 3; ++i)
        {
            lengths[i] = Magnitude(axes[i]);
            if (lengths[i] > 0)
                axes[i] = axes[i] / lengths[i];
        }
        float skew = 0;
        for (int i = 0; i < 3; ++i)
            skew = std::max(skew, std::fabs(Dot(axes[i], axes[(i + 1) % 3])));
        const bool orthogonal = skew <= 0.0001f;
        Vector3f directions[3];
        float halfSizes[3];
        if (orthogonal)
        {
            for (int i = 0; i < 3; ++i)
            {
                directions[i] = axes[i];
                halfSizes[i] = box.m_Extent[i] * lengths[i];
            }
        }
        else
        {
            Matrix4x4f basis;
            basis.SetIdentity();
            basis.SetBasis(axes[0], axes[1], axes[2]);
            Matrix4x4f inverse;
            basis.InvertAffine(inverse);
            const Vector3f columns[3] = {m.GetAxisX(), m.GetAxisY(), m.GetAxisZ()};
            for (int i = 0; i < 3; ++i)
            {
                const Vector3f row(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2));
                const float len = Magnitude(row);
                directions[i] = len > 0.00001f ? row / len : Vector3f(0, 0, 0);
                halfSizes[i] = box.m_Extent[i] * Dot(columns[i], directions[i]);
            }
        }
        float excess[3];
        for (int i = 0; i < 3; ++i)
            excess[i] = std::max(std::fabs(Dot(toSphere, directions[i])) - std::fabs(halfSizes[i]), 0.0f);
        if (orthogonal)
            return excess[0] * excess[0] + excess[1] * excess[1] + excess[2] * excess[2] < r * r;
        return std::max(excess[0], std::max(excess[1], excess[2])) < r;
    }
    const float k = mode != 0 ? 1.0f / Magnitude(m.GetAxisX()) : 1.0f;
    const Vector3f d = sphere.center - m.GetPosition();
    const Vector3f p(k * k * Dot(d, m.GetAxisX()), k * k * Dot(d, m.GetAxisY()), k * k * Dot(d, m.GetAxisZ()));
    return SquaredExcess(p, box) < (k * r) * (k * r);
}

// ---------------------------------------------------------------- planes

namespace
{
inline bool BoxBehindPlane(const AABB& box, const Plane& p)
{
    const Vector3f& n = p.normal;
    return Dot(n, box.m_Center) + p.distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
               std::fabs(n.z) * box.m_Extent.z <
           0;
}
} // namespace

bool BoxInsidePlanes(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

bool BoxInsideSixPlanes(const AABB& box, const Plane planes[6])
{
    return BoxInsidePlanes(box, planes, 6);
}

bool BoxInsidePlanesMasked(const AABB& box, const Plane* planes, uint32_t mask)
{
    for (int i = 0; mask != 0; ++i, mask >>= 1)
        if ((mask & 1) != 0 && BoxBehindPlane(box, planes[i]))
            return false;
    return true;
}

int PlanesToSoA(const Plane* planes, int count, float* packed)
{
    if (count <= 0)
        return 0;
    const int rounded = (count + 3) & ~3;
    for (int i = 0; i < rounded; ++i)
    {
        const Plane& p = planes[std::min(i, count - 1)];
        float* group = packed + (i / 4) * 16;
        const int lane = i % 4;
        group[lane] = p.normal.x;
        group[4 + lane] = p.normal.y;
        group[8 + lane] = p.normal.z;
        group[12 + lane] = p.distance;
    }
    return rounded;
}

bool BoxInsidePlanesSoA(const AABB& box, const float* packed, int roundedCount)
{
    for (int g = 0; g < roundedCount / 4; ++g)
    {
        const float* p = packed + g * 16;
        for (int lane = 0; lane < 4; ++lane)
        {
            const float nx = p[lane], ny = p[4 + lane], nz = p[8 + lane], d = p[12 + lane];
            const float v = nx * box.m_Center.x + ny * box.m_Center.y + nz * box.m_Center.z + d +
                            std::fabs(nx) * box.m_Extent.x + std::fabs(ny) * box.m_Extent.y +
                            std::fabs(nz) * box.m_Extent.z;
            if (v < 0)
                return false;
        }
    }
    return true;
}

bool SphereInsidePlanesSoA(const Sphere& sphere, const float* packed, int roundedCount)
{
    for (int g = 0; g < roundedCount / 4; ++g)
    {
        const float* p = packed + g * 16;
        for (int lane = 0; lane < 4; ++lane)
            if (p[lane] * sphere.center.x + p[4 + lane] * sphere.center.y + p[8 + lane] * sphere.center.z +
                    p[12 + lane] <
                -sphere.radius)
                return false;
    }
    return true;
}

float PointPlanesPenetration(const Vector3f& p, const Plane* planes, int count)
{
    bool found = false;
    float best = 0;
    for (int i = 0; i < count; ++i)
    {
        const float v = planes[i].GetDistanceToPoint(p);
        if (v < 0 && (!found || v > best))
        {
            best = v;
            found = true;
        }
    }
    return found ? -best : 0.0f;
}

// ---------------------------------------------------------------- rays, segments, triangles

bool RayEntersPlane(const Ray& ray, const Plane& plane, float& t)
{
    const float dn = Dot(plane.normal, ray.direction);
    if (dn > 0 || std::fabs(dn) <= 0.000001f)
        return false;
    t = -(Dot(plane.normal, ray.origin) + plane.distance) / dn;
    return t > 0;
}

float RayNearestPlaneHit(const Ray& ray, const Plane* planes, int count, int& index)
{
    float best = -1;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        if (RayEntersPlane(ray, planes[i], t) && (index < 0 || t < best))
        {
            best = t;
            index = i;
        }
    }
    return best;
}

bool RayPlaneHit(const Ray& ray, const Plane& plane, float& t)
{
    const float dn = Dot(plane.normal, ray.direction);
    if (std::fabs(dn) <= 0.000001f)
        return false;
    t = -(Dot(plane.normal, ray.origin) + plane.distance) / dn;
    return t > 0;
}

bool SegmentPlaneHit(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point)
{
    const Vector3f ab = b - a;
    const float m = Dot(plane.normal, ab);
    if (std::fabs(m) <= 0.000001f)
        return false;
    const float t = -(Dot(plane.normal, a) + plane.distance) / m;
    if (t < 0 || t > 1)
        return false;
    point = a + ab * t;
    return true;
}

bool RayTriangleHit(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    const Vector3f e1 = b - a, e2 = c - a;
    const Vector3f p = Cross(ray.direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < 0.000001f)
        return false;
    const Vector3f tv = ray.origin - a;
    const float u = Dot(tv, p) / det;
    if (u < 0 || u > 1)
        return false;
    const Vector3f q = Cross(tv, e1);
    const float v = Dot(ray.direction, q) / det;
    if (v < 0 || u + v > 1)
        return false;
    const float hit = Dot(e2, q) / det;
    if (hit < 0)
        return false;
    t = hit;
    return true;
}

bool RayTriangleHit(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return RayTriangleHit(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

bool SegmentLineHit2D(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2, Vector2f& point)
{
    const Vector2f d1(p2.x - p1.x, p2.y - p1.y), d2(q2.x - q1.x, q2.y - q1.y);
    const float den = Cross2(d1, d2);
    if (std::fabs(den) <= 0.000001f)
        return false;
    const float t = Cross2(Vector2f(q1.x - p1.x, q1.y - p1.y), d2) / den;
    if (t < -0.00001f || t > 1.00001f)
        return false;
    point = Vector2f(p1.x + d1.x * t, p1.y + d1.y * t);
    return true;
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f dir(b.x - a.x, b.y - a.y);
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (len > 0.00001f)
        dir = Vector2f(dir.x / len, dir.y / len);
    const float t = std::clamp((p.x - a.x) * dir.x + (p.y - a.y) * dir.y, 0.0f, len);
    return Vector2f(a.x + dir.x * t, a.y + dir.y * t);
}
