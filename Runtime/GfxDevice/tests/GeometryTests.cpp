#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"

namespace
{
const AABB kUnit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST(Intersection, BoxesAndPoints)
{
    const AABB neighbour(Vector3f(2, 0, 0), Vector3f(1, 1, 1)); // shares the face x = 1
    EXPECT_FALSE(BoxesOverlap(kUnit, neighbour));
    EXPECT_TRUE(BoxesTouch(kUnit, neighbour));
    EXPECT_TRUE(MinMaxBoxesOverlap({kUnit.GetMin(), kUnit.GetMax()}, {neighbour.GetMin(), neighbour.GetMax()}));
    BoundsMinMax overlap = {Vector3f(9, 9, 9), Vector3f(9, 9, 9)};
    EXPECT_FALSE(IntersectMinMaxBoxes({kUnit.GetMin(), kUnit.GetMax()}, {Vector3f(5, 5, 5), Vector3f(6, 6, 6)}, overlap));
    EXPECT_EQ(overlap.min.x, 9.0f); // not written
    EXPECT_TRUE(IntersectMinMaxBoxes({kUnit.GetMin(), kUnit.GetMax()}, {Vector3f(0, 0, 0), Vector3f(5, 5, 5)}, overlap));
    EXPECT_EQ(overlap.max.x, 1.0f);

    EXPECT_TRUE(BoxContainsPoint(kUnit, Vector3f(1, 0, 0)));
    EXPECT_EQ(PointToBoxSquaredDistance(Vector3f(1, 0, 0), kUnit), 0.0f);
    EXPECT_EQ(PointToBoxSquaredDistance(Vector3f(3, 0, 3), kUnit), 8.0f);
    EXPECT_TRUE(BoxContainsBox(AABB(Vector3f(0.5f, 0, 0), Vector3f(0.5f, 1, 1)), kUnit));
    EXPECT_FALSE(SphereOverlapsBox(kUnit, Sphere{Vector3f(2, 0, 0), 1}));
    EXPECT_TRUE(SphereOverlapsBox(kUnit, Sphere{Vector3f(2, 0, 0), 1.01f}));

    Vector3f corners[8];
    AABB(Vector3f(0, 0, 0), Vector3f(1, 2, 3)).ComputeCorners(corners);
    EXPECT_EQ(corners[1], Vector3f(1, -2, -3));
    EXPECT_EQ(corners[6], Vector3f(-1, 2, 3));

    Matrix4x4f m;
    m.SetTRS(Vector3f(5, 0, 0), Quaternionf(0, 0, std::sqrt(0.5f), std::sqrt(0.5f)), Vector3f(1, 1, 1));
    const AABB moved = BoxThroughMatrix(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), m);
    EXPECT_NEAR(moved.m_Center.y, 1.0f, 1e-5f);
    EXPECT_NEAR(moved.m_Extent.x, 2.0f, 1e-5f);
    const AABB byCorners = BoxThroughMatrixByCorners(AABB(Vector3f(1, 0, 0), Vector3f(1, 2, 3)), m);
    EXPECT_NEAR(byCorners.m_Extent.x, 2.0f, 1e-5f);
    const AABB world = BoxToWorldByPose(kUnit, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(world.m_Center, Vector3f(1, 2, 3));
    EXPECT_EQ(BoxToLocalByPose(world, Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1)).m_Center, Vector3f(0, 0, 0));
}

TEST(Intersection, SphereAgainstTransformedBox)
{
    Matrix4x4f scaled;
    scaled.SetScale(Vector3f(2, 2, 2));
    // uniform scale: the box reaches x = 2 in world space
    EXPECT_TRUE(SphereOverlapsTransformedBox(kUnit, scaled, 1, Sphere{Vector3f(2.5f, 0, 0), 0.6f}));
    EXPECT_FALSE(SphereOverlapsTransformedBox(kUnit, scaled, 1, Sphere{Vector3f(2.5f, 0, 0), 0.4f}));
    EXPECT_TRUE(SphereOverlapsTransformedBox(kUnit, scaled, 2, Sphere{Vector3f(2.5f, 0, 0), 0.6f}));
    EXPECT_FALSE(SphereOverlapsTransformedBox(kUnit, scaled, 2, Sphere{Vector3f(2.5f, 0, 0), 0.4f}));
    Matrix4x4f identity;
    identity.SetIdentity();
    EXPECT_FALSE(SphereOverlapsTransformedBox(kUnit, identity, 0, Sphere{Vector3f(3, 0, 0), 1}));
}

TEST(Intersection, Planes)
{
    const Plane planes[5] = {{Vector3f(1, 0, 0), 1},  {Vector3f(-1, 0, 0), 1}, {Vector3f(0, 1, 0), 1},
                             {Vector3f(0, -1, 0), 1}, {Vector3f(0, 0, 1), 5}};
    // a plane whose box distance is exactly 0 keeps the box inside
    EXPECT_TRUE(BoxInsidePlanes(AABB(Vector3f(-2, 0, 0), Vector3f(1, 1, 1)), planes, 5));
    EXPECT_FALSE(BoxInsidePlanes(AABB(Vector3f(-2.5f, 0, 0), Vector3f(1, 1, 1)), planes, 5));
    EXPECT_TRUE(BoxInsidePlanes(AABB(Vector3f(-9, 0, 0), Vector3f(1, 1, 1)), planes, 0));
    EXPECT_TRUE(BoxInsidePlanesMasked(AABB(Vector3f(-9, 0, 0), Vector3f(1, 1, 1)), planes, 0b10));
    EXPECT_FALSE(BoxInsidePlanesMasked(AABB(Vector3f(-9, 0, 0), Vector3f(1, 1, 1)), planes, 0b11));
    float packed[32];
    EXPECT_EQ(PlanesToSoA(planes, 5, packed), 8);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ(packed[16 + 12 + lane], 5.0f); // the last group repeats plane 5
    EXPECT_FALSE(BoxInsidePlanesSoA(AABB(Vector3f(-2.5f, 0, 0), Vector3f(1, 1, 1)), packed, 8));
    EXPECT_TRUE(BoxInsidePlanesSoA(kUnit, packed, 8));
    EXPECT_FALSE(SphereInsidePlanesSoA(Sphere{Vector3f(-3, 0, 0), 1.5f}, packed, 8));
    EXPECT_TRUE(SphereInsidePlanesSoA(Sphere{Vector3f(-3, 0, 0), 2.5f}, packed, 8));
    EXPECT_EQ(PointPlanesPenetration(Vector3f(-1.5f, 3, 0), planes, 5), 0.5f);
    EXPECT_EQ(PointPlanesPenetration(Vector3f(0, 0, 0), planes, 5), 0.0f);
}

TEST(Intersection, RaysSegmentsTriangles)
{
    const Plane floor = {Vector3f(0, 1, 0), 0};
    float t = -5;
    EXPECT_TRUE(RayEntersPlane(Ray{Vector3f(0, 2, 0), Vector3f(0, -1, 0)}, floor, t));
    EXPECT_EQ(t, 2.0f);
    EXPECT_FALSE(RayEntersPlane(Ray{Vector3f(0, 2, 0), Vector3f(1, 0, 0)}, floor, t)); // parallel
    EXPECT_FALSE(RayEntersPlane(Ray{Vector3f(0, -2, 0), Vector3f(0, 1, 0)}, floor, t)); // leaving
    EXPECT_TRUE(RayPlaneHit(Ray{Vector3f(0, -2, 0), Vector3f(0, 1, 0)}, floor, t));
    const Plane two[2] = {floor, {Vector3f(0, 1, 0), -1}};
    int index = 7;
    EXPECT_EQ(RayNearestPlaneHit(Ray{Vector3f(0, 2, 0), Vector3f(0, -1, 0)}, two, 2, index), 1.0f);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(RayNearestPlaneHit(Ray{Vector3f(0, 2, 0), Vector3f(0, -1, 0)}, two, 0, index), -1.0f);
    EXPECT_EQ(index, -1);
    Vector3f hit;
    EXPECT_TRUE(SegmentPlaneHit(Vector3f(0, 1, 0), Vector3f(0, -1, 0), floor, hit));
    EXPECT_EQ(hit, Vector3f(0, 0, 0));
    EXPECT_FALSE(SegmentPlaneHit(Vector3f(0, 1, 0), Vector3f(0, 0.5f, 0), floor, hit));

    const Vector3f a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
    EXPECT_TRUE(RayTriangleHit(Ray{Vector3f(0.25f, 0.25f, 0), Vector3f(0, 0, 1)}, a, b, c, t)); // origin on it
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(RayTriangleHit(Ray{Vector3f(0.25f, 0.25f, 1), Vector3f(0, 0, -1)}, a, b, c)); // back face counts
    EXPECT_FALSE(RayTriangleHit(Ray{Vector3f(0.75f, 0.75f, 1), Vector3f(0, 0, -1)}, a, b, c));
    EXPECT_EQ(TriangleArea(a, b, c), 0.5f);

    Vector2f p;
    EXPECT_FALSE(SegmentLineHit2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1), p));
    EXPECT_TRUE(SegmentLineHit2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(1.000005f, -1), Vector2f(1.000005f, 1), p));
    EXPECT_TRUE(SegmentLineHit2D(Vector2f(0, 0), Vector2f(1, 0), Vector2f(0.5f, 5), Vector2f(0.5f, 6), p)); // a line
    EXPECT_EQ(p.x, 0.5f);
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(5, 1), Vector2f(0, 0), Vector2f(2, 0)), Vector2f(2, 0));
    EXPECT_EQ(ClosestPointOnSegment2D(Vector2f(5, 1), Vector2f(1, 1), Vector2f(1, 1)), Vector2f(1, 1));
}

TEST(FrustumGeometry, CornersSlicesAndSpheres)
{
    Matrix4x4f ortho;
    ortho.SetScale(Vector3f(2, 3, 4));
    Vector3f corners[8];
    FrustumCornersFromInverseMatrix(ortho, corners);
    EXPECT_EQ(corners[0], Vector3f(-2, -3, -4));
    EXPECT_EQ(corners[6], Vector3f(2, 3, 4));
    Matrix4x4f degenerate;
    degenerate.SetIdentity();
    degenerate.Get(3, 3) = 0; // w = 0 at the centre plane: every corner has w = 0
    Vector3f zeroed[8];
    FrustumCornersFromInverseMatrix(degenerate, zeroed);
    EXPECT_EQ(zeroed[2], Vector3f(0, 0, 0));

    Vector3f same[8];
    SliceFrustumCorners(corners, 0, 1, same);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(same[i], corners[i]);
    Vector3f mid[8];
    SliceFrustumCorners(corners, 0.5f, 0.5f, mid);
    EXPECT_EQ(mid[0].z, 0.0f);

    Vector3f center;
    float radius = 0;
    const Vector3f four[4] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)};
    SphereThroughFourPoints(four, center, radius);
    EXPECT_NEAR(radius, 1.0f, 1e-5f);
    EXPECT_NEAR(Magnitude(center), 0.0f, 1e-5f);
    FrustumBoundingSphere(corners, center, radius);
    EXPECT_NEAR(radius, std::sqrt(4.0f + 9 + 16), 1e-4f);

    Matrix4x4f identity;
    identity.SetIdentity();
    Vector3f pyramid[5];
    PyramidCorners(identity, 4, 2, pyramid);
    EXPECT_EQ(pyramid[0], Vector3f(0, 0, 0));
    EXPECT_EQ(pyramid[3], Vector3f(2, 2, 4));
}

TEST(FrustumGeometry, ScreenBounds)
{
    Matrix4x4f identity;
    identity.SetIdentity();
    const Vector3f quad[4] = {Vector3f(-0.5f, -0.5f, 0), Vector3f(3, -0.5f, 0), Vector3f(3, 0.5f, 0),
                              Vector3f(-0.5f, 0.5f, 0)};
    const uint8_t four[1] = {4};
    BoundsMinMax b = ClippedPolygonsScreenBounds(quad, four, 1, identity);
    EXPECT_EQ(b.min.x, -0.5f);
    EXPECT_EQ(b.max.x, 1.0f); // clamped
    const Vector3f right[4] = {Vector3f(2, 0, 0), Vector3f(3, 0, 0), Vector3f(3, 1, 0), Vector3f(2, 1, 0)};
    EXPECT_TRUE(ClippedPolygonsScreenBounds(right, four, 1, identity).IsEmpty());
    Matrix4x4f behind;
    behind.SetIdentity();
    behind.Get(3, 3) = -1; // w < 0 everywhere
    EXPECT_TRUE(ClippedPolygonsScreenBounds(quad, four, 1, behind).IsEmpty());
    // more polygons or vertices than the stage buffers hold are refused
    LogCapture log;
    const uint8_t nine[9] = {4, 4, 4, 4, 4, 4, 4, 4, 4};
    std::vector<Vector3f> many(36, Vector3f(0, 0, 0));
    EXPECT_TRUE(ClippedPolygonsScreenBounds(many.data(), nine, 9, identity).IsEmpty());
    const uint8_t big[1] = {200};
    std::vector<Vector3f> large(200, Vector3f(0, 0, 0));
    EXPECT_TRUE(ClippedPolygonsScreenBounds(large.data(), big, 1, identity).IsEmpty());
    EXPECT_EQ(log.Count(), 2u);
}

TEST(FrustumGeometry, PolygonClipping)
{
    const Plane plane = {Vector3f(1, 0, 0), 0};
    const Vector3f touching[3] = {Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(1, -1, 0)};
    Vector3f out[8], cuts[8];
    int outCount = 0;
    uint8_t cutCount = 0;
    EXPECT_TRUE(ClipPolygonByPlane(touching, 3, plane, out, outCount, 8, cuts, cutCount, 8));
    EXPECT_EQ(outCount, 3);
    EXPECT_EQ(cutCount, 0);
    const Vector3f crossing[3] = {Vector3f(-1, 0, 0), Vector3f(1, 1, 0), Vector3f(1, -1, 0)};
    EXPECT_TRUE(ClipPolygonByPlane(crossing, 3, plane, out, outCount, 8, cuts, cutCount, 8));
    EXPECT_EQ(outCount, 4);
    EXPECT_EQ(cutCount, 2);
    EXPECT_FALSE(ClipPolygonByPlane(crossing, 2, plane, out, outCount, 8, cuts, cutCount, 8));
    // outputs that do not fit are refused, not written past
    LogCapture log;
    cutCount = 0;
    Vector3f tiny[2];
    Vector3f oneCut[1];
    ClipPolygonByPlane(crossing, 3, plane, tiny, outCount, 2, oneCut, cutCount, 1);
    EXPECT_EQ(outCount, 2);
    EXPECT_EQ(cutCount, 1);
    EXPECT_EQ(log.Count(), 1u);
}

TEST(FrustumGeometry, ClipAndExtrude)
{
    Matrix4x4f ortho;
    ortho.SetIdentity();
    Vector3f corners[8];
    FrustumCornersFromInverseMatrix(ortho, corners); // the cube [-1, 1]^3
    dynamic_array<Vector3f> out(kMemTempAlloc);
    EXPECT_TRUE(ClipFrustumToBoxAndExtrude(corners, Vector3f(0, 0, 1), {Vector3f(5, 5, 5), Vector3f(6, 6, 6)}, out));
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(ClipFrustumToBoxAndExtrude(corners, Vector3f(0, 0, 1),
                                           {Vector3f(-2, -2, -3), Vector3f(2, 2, 3)}, out));
    ASSERT_FALSE(out.empty());
    // each corner is followed by where the line along -direction leaves the box (z = -3)
    EXPECT_EQ(out[1].z, -3.0f);
    EXPECT_EQ(out[1].x, out[0].x);
}
} // namespace
