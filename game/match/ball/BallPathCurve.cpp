#include "game/match/ball/BallPathCurve.h"

#include "scripting-api/Core/Gizmos.h"

namespace game
{
using BrumeEngine::Quaternion;
using BrumeEngine::Vector3;

namespace
{
// The eased linear form of one component over segment i; a segment whose
// two points share the component keeps the Hermite value (the ease divides
// by the change).
float Eased(float hermite, float p0, float p1, float p2, float f)
{
    const float d = p1 - p0;
    if (d == 0.0f)
        return hermite;
    const float r = (p2 - p1) / d;
    return p0 + (1.0f - 0.5f * (1.0f - f) * (r - 1.0f)) * f * d;
}
} // namespace

bool BallPathCurve::Init(int32_t count, const Vector3* points)
{
    m_Blend = 0.0f;
    m_PointCount = count > 0 ? count : 0;
    m_Points.assign(points, points + m_PointCount);
    m_Ready = true;
    return true;
}

void BallPathCurve::Release()
{
    m_Points.clear();
    m_Points.shrink_to_fit();
    m_PointCount = 0;
    m_Ready = false;
}

Vector3 BallPathCurve::Evaluate(float t) const
{
    const int32_t n = m_PointCount;
    if (!m_Ready || n < 3)
        return Vector3();
    const Vector3* P = m_Points.data();
    int32_t i;
    float s;
    if (t >= 1.0f)
    {
        t = 1.0f;
        i = n - 2;
        s = 1.0f;
    }
    else
    {
        const float u = static_cast<float>(n - 1) * t;
        i = static_cast<int32_t>(u);
        s = u - static_cast<float>(i);
    }
    Vector3 m0, m1;
    if (i == 0)
    {
        m0 = HalfDelta(P[1], P[0]);
        m1 = HalfDelta(P[2], P[0]);
    }
    else if (i > 0 && i < n - 2)
    {
        m0 = HalfDelta(P[i + 1], P[i - 1]);
        m1 = HalfDelta(P[i + 2], P[i]);
    }
    else if (i == n - 2 && i > 0)
    {
        m0 = HalfDelta(P[i + 1], P[i - 1]);
        m1 = HalfDelta(P[i + 1], P[i]);
    }
    else
        return Vector3(); // t below 0: no segment
    const float h00 = (1.0f - s) * (1.0f - s) * (1.0f + 2.0f * s);
    const float h10 = s * (1.0f - s) * (1.0f - s);
    const float h01 = s * s * (3.0f - 2.0f * s);
    const float h11 = s * s * (s - 1.0f);
    Vector3 result = m0 * h10 + P[i] * h00 + P[i + 1] * h01 + m1 * h11;
    if (i < n - 3)
    {
        const float f = t * static_cast<float>(n - 1) - static_cast<float>(i);
        result.y = Eased(result.y, P[i].y, P[i + 1].y, P[i + 2].y, f);
        result.z = Eased(result.z, P[i].z, P[i + 1].z, P[i + 2].z, f);
    }
    result.z *= m_ZScale;
    return result;
}

Vector3 BallPathCurve::EvaluateWorld(float t) const
{
    return m_Placed ? EvaluateWith(m_Rotation, m_Offset, t) : Evaluate(t);
}

Vector3 BallPathCurve::EvaluateWith(const Quaternion& rotation, const Vector3& offset, float t) const
{
    return rotation * Evaluate(t) + offset;
}
void BallPathCurve::DrawGizmos() const
{
    if (!m_Ready)
        return;
    BrumeEngine::Gizmos::set_color(BrumeEngine::Color::get_red());
    Vector3 previous = EvaluateWorld(0.0f);
    for (float t = 0.0f; t < 1.0f;)
    {
        t += 0.01f;
        const Vector3 next = EvaluateWorld(t);
        BrumeEngine::Gizmos::DrawLine(previous, next);
        previous = next;
    }
    for (const Vector3& point : m_Points)
        BrumeEngine::Gizmos::DrawSphere(m_Placed ? m_Rotation * point + m_Offset : point, 0.05f);
}
} // namespace game
