#pragma once
// Debug drawing for development: lines and spheres in world space with the
// current colour. Nothing is shown on the device; the shapes drawn are
// recorded until cleared, so tools and tests can see what code drew. Main
// thread only.
#include <cstddef>
#include <vector>

#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
struct Gizmos
{
    struct Line
    {
        Vector3 from;
        Vector3 to;
        Color color;
    };
    struct Sphere
    {
        Vector3 center;
        float radius;
        Color color;
    };

    static Color get_color();
    static void set_color(const Color& value);
    static void DrawLine(const Vector3& from, const Vector3& to);
    static void DrawSphere(const Vector3& center, float radius);

    static const std::vector<Line>& GetLines();
    static const std::vector<Sphere>& GetSpheres();
    // Drops the recorded shapes; the colour goes back to white.
    static void Clear();
};
} // namespace BrumeEngine
