#pragma once
// The curve a pitched ball follows: a cubic Hermite curve through control
// points, evaluated at t from 0 (first point) to 1 (last), with an optional
// placement (rotation and offset) into the stadium and a factor on the depth
// (z) of every evaluated point (the pitch's time scale).
#include <cstdint>
#include <vector>

#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Vectors.h"

namespace game
{
class BallPathCurve
{
public:
    using Vector3 = BrumeEngine::Vector3;
    using Quaternion = BrumeEngine::Quaternion;

    BallPathCurve() = default;

    // Copies the first `count` points; needs at least three to evaluate.
    bool Init(int32_t count, const Vector3* points);
    void Release();

    void SetBlend(float blend) { m_Blend = blend; }
    float GetBlend() const { return m_Blend; }
    void SetZScale(float scale) { m_ZScale = scale; }
    float GetZScale() const { return m_ZScale; }
    void SetRotation(const Quaternion& rotation) { m_Rotation = rotation; }
    const Quaternion& GetRotation() const { return m_Rotation; }
    void SetPlaced(bool placed) { m_Placed = placed; }
    bool IsPlaced() const { return m_Placed; }
    void SetOffset(const Vector3& offset) { m_Offset = offset; }
    const Vector3& GetOffset() const { return m_Offset; }
    bool IsReady() const { return m_Ready; }
    int32_t GetPointCount() const { return m_PointCount; }

    // The local point at t; zero before Init.
    Vector3 Evaluate(float t) const;
    Vector3 EvaluateLocal(float t) const { return Evaluate(t); }
    // Placed: rotation and offset applied; else the local point.
    Vector3 EvaluateWorld(float t) const;
    Vector3 EvaluateWith(const Quaternion& rotation, const Vector3& offset, float t) const;
    // Red gizmo lines along the placed curve in steps of 0.01 and a sphere
    // at every control point; nothing before Init.
    void DrawGizmos() const;
    static Vector3 HalfDelta(const Vector3& a, const Vector3& b) { return (a - b) * 0.5f; }

    // A flag the pitch display stores with the curve (a pitch shown at the
    // plate); evaluation does not read it.
    void SetFinalFlag(bool flag) { m_FinalFlag = flag; }
    bool GetFinalFlag() const { return m_FinalFlag; }

private:
    int32_t m_PointCount = 0;
    std::vector<Vector3> m_Points;
    Quaternion m_Rotation = Quaternion::get_identity();
    Vector3 m_Offset;
    float m_Blend = 0.0f;
    bool m_Ready = false;
    bool m_Placed = false;
    float m_ZScale = 1.0f;
    bool m_FinalFlag = false;
};
} // namespace game
