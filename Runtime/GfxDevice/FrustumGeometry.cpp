// Frustum corners, slices and bounding spheres, and convex clipping for light
// and shadow set-up. Fixed-size stage buffers; input that would not fit is
// refused rather than written past them.
#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/Intersection.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const float kClipCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                  {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4}, {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};

Vector3f Lerp(const Vector3f& p, const Vector3f& q, float t)
{
    return q * t + p * (1 - t);
}

float Det3(float a, float b, float c, float d, float e, float f, float g, float h, float i)
{
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Rows r[k] = (c0, c1, c2, c3).
float Det4(const float r[4][4])
{
    float det = 0;
    for (int col = 0; col < 4; ++col)
    {
        float m[9];
        int k = 0;
        for (int row = 1; row < 4; ++row)
            for (int c = 0; c < 4; ++c)
                if (c != col)
                    m[k++] = r[row][c];
        const float minor = Det3(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8]);
        det += (col % 2 == 0 ? 1.0f : -1.0f) * r[0][col] * minor;
    }
    return det;
}

struct Vec4
{
    float x, y, z, w;
};

// Clips one polygon against value(v) >= 0 (w, or z + w).
template<typename Value>
bool ClipHomogeneous(const Vec4* in, int count, Vec4* out, int& outCount, int capacity, Value value)
{
    outCount = 0;
    for (int k = 0; k < count; ++k)
    {
        const Vec4& a = in[k];
        const Vec4& b = in[(k + 1) % count];
        const float va = value(a), vb = value(b);
        if (va >= 0)
        {
            if (outCount >= capacity)
                return false;
            out[outCount++] = a;
        }
        if (va * vb < 0)
        {
            if (outCount >= capacity)
                return false;
            const float t = va / (va - vb);
            out[outCount++] = Vec4{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                                   a.w + (b.w - a.w) * t};
        }
    }
    return true;
}
} // namespace

void FrustumCornersFromInverseMatrix(const Matrix4x4f& m, Vector3f out[8])
{
    for (int i = 0; i < 8; ++i)
    {
        const float x = kClipCorners[i][0], y = kClipCorners[i][1], z = kClipCorners[i][2];
        const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 2) * z + m.Get(0, 3);
        const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 2) * z + m.Get(1, 3);
        const float pz = m.Get(2, 0) * x + m.Get(2, 1) * y + m.Get(2, 2) * z + m.Get(2, 3);
        const float pw = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 2) * z + m.Get(3, 3);
        out[i] = std::fabs(pw) <= 0.0000001f ? Vector3f(0, 0, 0) : Vector3f(px / pw, py / pw, pz / pw);
    }
}

void SliceFrustumCorners(const Vector3f in[8], float a, float b, Vector3f out[8])
{
    Vector3f result[8];
    for (int i = 0; i < 4; ++i)
    {
        result[i] = Lerp(in[i], in[i + 4], a);
        result[i + 4] = Lerp(in[i], in[i + 4], b);
    }
    std::copy(result, result + 8, out);
}

void PyramidCorners(const Matrix4x4f& m, float depth, float factor, Vector3f out[5])
{
    const float s = depth / factor;
    out[0] = m.GetPosition();
    out[1] = m.MultiplyPoint3(Vector3f(-s, -s, depth));
    out[2] = m.MultiplyPoint3(Vector3f(s, -s, depth));
    out[3] = m.MultiplyPoint3(Vector3f(s, s, depth));
    out[4] = m.MultiplyPoint3(Vector3f(-s, s, depth));
}

void SphereThroughFourPoints(const Vector3f p[4], Vector3f& center, float& radius)
{
    float rows[4][4];
    auto fill = [&](int kind) {
        for (int k = 0; k < 4; ++k)
        {
            const float sq = SqrMagnitude(p[k]);
            const float v[4] = {p[k].x, p[k].y, p[k].z, 1.0f};
            for (int c = 0; c < 4; ++c)
                rows[k][c] = v[c];
            if (kind >= 0 && kind < 3)
                rows[k][kind] = sq;
            if (kind == 4)
            {
                rows[k][0] = sq;
                rows[k][1] = p[k].x;
                rows[k][2] = p[k].y;
                rows[k][3] = p[k].z;
            }
        }
    };
    fill(-1);
    const float d0 = Det4(rows);
    fill(0);
    const float dx = Det4(rows);
    fill(1);
    const float dy = Det4(rows);
    fill(2);
    const float dz = Det4(rows);
    fill(4);
    const float d4 = Det4(rows);
    const double scale = 0.5 / double(d0);
    center = Vector3f(float(dx * scale), float(dy * scale), float(dz * scale));
    radius = std::sqrt(SqrMagnitude(center) - d4 / d0);
}

void FrustumBoundingSphere(const Vector3f c[8], Vector3f& center, float& radius)
{
    Vector3f m = (c[5] + c[7]) * 0.5f;
    float r2 = SqrMagnitude(c[5] - m);
    if (SqrMagnitude(c[0] - m) <= r2 && SqrMagnitude(c[3] - m) <= r2)
    {
        center = m;
        radius = std::sqrt(r2);
        return;
    }
    m = (c[0] + c[3]) * 0.5f;
    r2 = SqrMagnitude(c[0] - m);
    if (SqrMagnitude(c[5] - m) <= r2 && SqrMagnitude(c[7] - m) <= r2)
    {
        center = m;
        radius = std::sqrt(r2);
        return;
    }
    const Vector3f four[4] = {c[0], c[3], c[5], c[7]};
    SphereThroughFourPoints(four, center, radius);
}

BoundsMinMax ClippedPolygonsScreenBounds(const Vector3f* points, const uint8_t* counts, int polygonCount,
                                         const Matrix4x4f& m)
{
    constexpr int kMaxPolygons = 8;
    constexpr int kMaxVertices = 64;
    BoundsMinMax bounds = BoundsMinMax::Empty();
    if (polygonCount > kMaxPolygons)
    {
        LOG_ERROR("Screen bounds of %d polygons requested; at most %d are supported", polygonCount, kMaxPolygons);
        return bounds;
    }
    Vec4 stageA[kMaxVertices], stageB[kMaxVertices], stageC[kMaxVertices];
    int offset = 0;
    for (int poly = 0; poly < polygonCount; ++poly)
    {
        const int n = counts[poly];
        if (n > kMaxVertices)
        {
            LOG_ERROR("Screen bounds of a polygon of %d vertices requested; at most %d are supported", n, kMaxVertices);
            return BoundsMinMax::Empty();
        }
        for (int k = 0; k < n; ++k)
        {
            const Vector3f& p = points[offset + k];
            stageA[k] = Vec4{m.Get(0, 0) * p.x + m.Get(0, 1) * p.y + m.Get(0, 2) * p.z + m.Get(0, 3),
                             m.Get(1, 0) * p.x + m.Get(1, 1) * p.y + m.Get(1, 2) * p.z + m.Get(1, 3),
                             m.Get(2, 0) * p.x + m.Get(2, 1) * p.y + m.Get(2, 2) * p.z + m.Get(2, 3),
                             m.Get(3, 0) * p.x + m.Get(3, 1) * p.y + m.Get(3, 2) * p.z + m.Get(3, 3)};
        }
        offset += n;
        int countB = 0, countC = 0;
        if (!ClipHomogeneous(stageA, n, stageB, countB, kMaxVertices, [](const Vec4& v) { return v.w; }) ||
            !ClipHomogeneous(stageB, countB, stageC, countC, kMaxVertices, [](const Vec4& v) { return v.z + v.w; }))
        {
            LOG_ERROR("Clipped polygon exceeds %d vertices", kMaxVertices);
            return BoundsMinMax::Empty();
        }
        for (int k = 0; k < countC; ++k)
            bounds.Encapsulate(Vector3f(stageC[k].x / stageC[k].w, stageC[k].y / stageC[k].w, stageC[k].z / stageC[k].w));
    }
    if (bounds.min.x > 1 || bounds.min.y > 1 || bounds.min.z > 1 || bounds.max.x < -1 || bounds.max.y < -1 ||
        bounds.max.z < -1)
        return BoundsMinMax::Empty();
    for (int i = 0; i < 3; ++i)
    {
        bounds.min[i] = std::max(bounds.min[i], -1.0f);
        bounds.max[i] = std::min(bounds.max[i], 1.0f);
    }
    return bounds;
}

bool ClipPolygonByPlane(const Vector3f* in, int count, const Plane& plane, Vector3f* out, int& outCount,
                        int outCapacity, Vector3f* cuts, uint8_t& cutCount, int cutCapacity)
{
    outCount = 0;
    if (count < 3)
        return false;
    bool overflow = false;
    auto emit = [&](const Vector3f& v) {
        if (outCount < outCapacity)
            out[outCount++] = v;
        else
            overflow = true;
    };
    auto cut = [&](const Vector3f& a, const Vector3f& b) {
        Vector3f point;
        if (!SegmentPlaneHit(a, b, plane, point))
            return;
        emit(point);
        // The cut count is a byte shared across calls: stop at the buffer's end.
        if (cutCount < cutCapacity && cutCount < 255)
            cuts[cutCount++] = point;
        else
            overflow = true;
    };
    for (int k = 0; k < count; ++k)
    {
        const Vector3f& a = in[k];
        const Vector3f& b = in[(k + 1) % count];
        const bool aIn = plane.GetDistanceToPoint(a) >= 0;
        const bool bIn = plane.GetDistanceToPoint(b) >= 0;
        if (aIn && bIn)
            emit(b);
        else if (aIn)
            cut(a, b);
        else if (bIn)
        {
            cut(a, b);
            emit(b);
        }
    }
    if (overflow)
        LOG_ERROR("Polygon clipping exceeds its buffers (%d vertices, %d cut points)", outCapacity, cutCapacity);
    return outCount > 0;
}

bool ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& direction, const BoundsMinMax& box,
                                dynamic_array<Vector3f>& out)
{
    constexpr int kMaxPolygons = 128;
    constexpr int kMaxVertices = 256;
    struct Stage
    {
        Vector3f points[kMaxVertices];
        int counts[kMaxPolygons];
        int polygons = 0;
        int vertices = 0;
    };
    static thread_local Stage stages[2];
    Stage* current = &stages[0];
    Stage* next = &stages[1];
    current->polygons = current->vertices = 0;
    for (const int* face : kFaces)
    {
        for (int k = 0; k < 4; ++k)
            current->points[current->vertices++] = corners[face[k]];
        current->counts[current->polygons++] = 4;
    }
    const Plane planes[6] = {{Vector3f(0, 1, 0), -box.min.y}, {Vector3f(0, -1, 0), box.max.y},
                             {Vector3f(1, 0, 0), -box.min.x}, {Vector3f(-1, 0, 0), box.max.x},
                             {Vector3f(0, 0, 1), -box.min.z}, {Vector3f(0, 0, -1), box.max.z}};
    Vector3f cuts[kMaxVertices];
    for (int i = 0; i < 6; ++i)
    {
        next->polygons = next->vertices = 0;
        uint8_t cutCount = 0;
        int offset = 0;
        for (int poly = 0; poly < current->polygons; ++poly)
        {
            const int n = current->counts[poly];
            int produced = 0;
            if (next->polygons >= kMaxPolygons)
            {
                LOG_ERROR("Frustum clipping exceeds %d polygons", kMaxPolygons);
                return false;
            }
            ClipPolygonByPlane(current->points + offset, n, planes[i], next->points + next->vertices, produced,
                               kMaxVertices - next->vertices, cuts, cutCount, kMaxVertices);
            offset += n;
            if (produced > 0)
            {
                next->counts[next->polygons++] = produced;
                next->vertices += produced;
            }
        }
        if (i < 5 && cutCount > 0)
        {
            if (next->polygons >= kMaxPolygons || next->vertices + cutCount > kMaxVertices)
            {
                LOG_ERROR("Frustum clipping exceeds %d polygons or %d vertices", kMaxPolygons, kMaxVertices);
                return false;
            }
            for (int k = 0; k < cutCount; ++k)
                next->points[next->vertices + k] = cuts[k];
            next->counts[next->polygons++] = cutCount;
            next->vertices += cutCount;
        }
        std::swap(current, next);
    }
    for (int v = 0; v < current->vertices; ++v)
    {
        const Vector3f p = current->points[v];
        out.push_back(p);
        float enter = 0, exit = 1e30f;
        bool skip = false;
        for (int axis = 2; axis >= 0 && !skip; --axis)
        {
            const float d = -direction[axis];
            if (std::fabs(d) <= 0.0000000001f)
            {
                if (p[axis] < box.min[axis] || p[axis] > box.max[axis])
                    skip = true;
                continue;
            }
            float t0 = (box.min[axis] - p[axis]) / d;
            float t1 = (box.max[axis] - p[axis]) / d;
            if (t0 > t1)
                std::swap(t0, t1);
            enter = std::max(enter, t0);
            exit = std::min(exit, t1);
            if (enter > exit)
                skip = true;
        }
        if (skip)
            continue;
        if (exit >= 0)
            out.push_back(p - direction * exit);
        else if (enter >= 0)
            out.push_back(p - direction * enter);
    }
    return true;
}
