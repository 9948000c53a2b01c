#pragma once
// Allocation-free geometry on axis-aligned boxes, spheres, planes, rays,
// segments and triangles. The strict or inclusive comparisons and the
// epsilons are part of each operation's contract.
#include <cstdint>

#include "Runtime/Containers/dynamic_array.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"

struct Quaternionf;

struct AABB
{
    Vector3f m_Center;
    Vector3f m_Extent; // half size per axis

    AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }
    // x varies fastest, then y, then z.
    void ComputeCorners(Vector3f out[8]) const;
};

struct BoundsMinMax
{
    Vector3f min;
    Vector3f max;

    static BoundsMinMax Empty();
    bool IsEmpty() const { return min.x > max.x || min.y > max.y || min.z > max.z; }
    void Encapsulate(const Vector3f& p);
    // The 8 corners through the upper 3x4 part of the matrix.
    static BoundsMinMax TransformByMatrix(const BoundsMinMax& box, const Matrix4x4f& m);
};

struct Plane
{
    Vector3f normal;
    float distance;
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};

struct Sphere
{
    Vector3f center;
    float radius;
};

struct Ray
{
    Vector3f origin;
    Vector3f direction;
};

float PointToBoxSquaredDistance(const Vector3f& p, const AABB& box);
bool BoxContainsPoint(const AABB& box, const Vector3f& p);
bool BoxContainsBox(const AABB& inner, const AABB& outer);
AABB BoxToWorldByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB BoxToLocalByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation);
AABB BoxThroughMatrix(const AABB& box, const Matrix4x4f& m);
AABB BoxThroughMatrixByCorners(const AABB& box, const Matrix4x4f& m);
bool BoxesOverlap(const AABB& a, const AABB& b); // strict
bool BoxesTouch(const AABB& a, const AABB& b);   // inclusive
bool MinMaxBoxesOverlap(const BoundsMinMax& a, const BoundsMinMax& b);
bool IntersectMinMaxBoxes(const BoundsMinMax& a, const BoundsMinMax& b, BoundsMinMax& out);
bool SphereOverlapsBox(const AABB& box, const Sphere& sphere);
// mode bit 2: general matrix; otherwise non-zero is uniform scale, 0 rigid.
bool SphereOverlapsTransformedBox(const AABB& localBox, const Matrix4x4f& m, int mode, const Sphere& sphere);

bool BoxInsidePlanes(const AABB& box, const Plane* planes, int count);
bool BoxInsideSixPlanes(const AABB& box, const Plane planes[6]);
bool BoxInsidePlanesMasked(const AABB& box, const Plane* planes, uint32_t mask);
// Groups of four planes as (nx[4], ny[4], nz[4], d[4]); returns the count rounded up to 4.
int PlanesToSoA(const Plane* planes, int count, float* packed);
bool BoxInsidePlanesSoA(const AABB& box, const float* packed, int roundedCount);
bool SphereInsidePlanesSoA(const Sphere& sphere, const float* packed, int roundedCount);
float PointPlanesPenetration(const Vector3f& p, const Plane* planes, int count);

bool RayEntersPlane(const Ray& ray, const Plane& plane, float& t);
float RayNearestPlaneHit(const Ray& ray, const Plane* planes, int count, int& index);
bool RayPlaneHit(const Ray& ray, const Plane& plane, float& t);
bool SegmentPlaneHit(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& point);
bool RayTriangleHit(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool RayTriangleHit(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool SegmentLineHit2D(const Vector2f& p1, const Vector2f& p2, const Vector2f& q1, const Vector2f& q2, Vector2f& point);
Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);

// ---- Frustum geometry and convex clipping ----

void FrustumCornersFromInverseMatrix(const Matrix4x4f& m, Vector3f out[8]);
void SliceFrustumCorners(const Vector3f in[8], float nearFraction, float farFraction, Vector3f out[8]);
void PyramidCorners(const Matrix4x4f& m, float depth, float factor, Vector3f out[5]);
void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
void SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
// At most 8 polygons and 64 vertices per stage; larger input is refused
// (logged) and gives the empty bounds.
BoundsMinMax ClippedPolygonsScreenBounds(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                         const Matrix4x4f& m);
// Sutherland-Hodgman. outCapacity and cutCapacity bound the outputs: a cut
// past them is refused rather than written.
bool ClipPolygonByPlane(const Vector3f* in, int count, const Plane& plane, Vector3f* out, int& outCount,
                        int outCapacity, Vector3f* cuts, uint8_t& cutCount, int cutCapacity);
// Appends the corners of the frustum part inside the box, each followed by
// where the line through it along -direction leaves the box. False (logged)
// when clipping would overflow its stage buffers.
bool ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const BoundsMinMax& box,
                                dynamic_array<Vector3f>& out);
