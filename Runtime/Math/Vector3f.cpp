#include "Runtime/Math/Vector3f.h"

#include <cmath>

void OrthoNormalize(Vector3f& a, Vector3f& b)
{
    const float lengthA = Magnitude(a);
    if (lengthA > 1e-5f)
        a /= lengthA;
    else
        a = Vector3f::xAxis;

    b -= a * Dot(a, b);
    const float lengthB = Magnitude(b);
    if (lengthB < 1e-5f)
        b = OrthoNormalVectorFast(a);
    else
        b /= lengthB;
}

Vector3f OrthoNormalVectorFast(const Vector3f& n)
{
    if (std::fabs(n.z) > 0.70710677f)
    {
        const float k = 1.0f / std::sqrt(n.y * n.y + n.z * n.z);
        return Vector3f(0.0f, -n.z * k, n.y * k);
    }
    const float k = 1.0f / std::sqrt(n.x * n.x + n.y * n.y);
    return Vector3f(-n.y * k, n.x * k, 0.0f);
}

Vector3f NormalizeRobust(const Vector3f& v, float& scale, float& maxMagnitude, float epsilon)
{
    float c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::fabs(v[i]) <= epsilon ? 0.0f : v[i];
    const float ax = std::fabs(c[0]), ay = std::fabs(c[1]), az = std::fabs(c[2]);

    int largest;
    if (ay > ax && ay >= az)
        largest = 1;
    else if (ax >= az)
        largest = 0;
    else
        largest = 2;

    const float m = std::fabs(c[largest]);
    if (m == 0.0f)
    {
        scale = 0.0f;
        maxMagnitude = 1.0f;
        return Vector3f::yAxis;
    }

    // Dividing by the largest magnitude first keeps the squares in range.
    const int other0 = (largest + 1) % 3, other1 = (largest + 2) % 3;
    const float u = c[other0] / m;
    const float w = c[other1] / m;
    const float s = float(1.0 / std::sqrt(double(u) * u + double(w) * w + 1.0));

    Vector3f result;
    result[largest] = c[largest] < 0.0f ? -s : s;
    result[other0] = u * s;
    result[other1] = w * s;
    scale = s;
    maxMagnitude = m;
    return result;
}

Vector3f NormalizeRobustInverseLength(const Vector3f& v, float& invLength, float epsilon)
{
    float scale, maxMagnitude;
    const Vector3f result = NormalizeRobust(v, scale, maxMagnitude, epsilon);
    invLength = scale / maxMagnitude;
    return result;
}
