#include "scripting-api/Core/Gizmos.h"

namespace BrumeEngine
{
namespace
{
struct Recorded
{
    Color color = Color::get_white();
    std::vector<Gizmos::Line> lines;
    std::vector<Gizmos::Sphere> spheres;
};

Recorded& State()
{
    static Recorded s_State;
    return s_State;
}

// A runaway caller drawing every frame must not grow the record for ever:
// past the cap the oldest half goes.
constexpr size_t kMaxShapes = 1u << 16;

template <class T>
void Keep(std::vector<T>& shapes, const T& shape)
{
    if (shapes.size() >= kMaxShapes)
        shapes.erase(shapes.begin(), shapes.begin() + static_cast<std::ptrdiff_t>(kMaxShapes / 2));
    shapes.push_back(shape);
}
} // namespace

Color Gizmos::get_color()
{
    return State().color;
}

void Gizmos::set_color(const Color& value)
{
    State().color = value;
}

void Gizmos::DrawLine(const Vector3& from, const Vector3& to)
{
    Keep(State().lines, Line{from, to, State().color});
}

void Gizmos::DrawSphere(const Vector3& center, float radius)
{
    Keep(State().spheres, Sphere{center, radius, State().color});
}

const std::vector<Gizmos::Line>& Gizmos::GetLines()
{
    return State().lines;
}

const std::vector<Gizmos::Sphere>& Gizmos::GetSpheres()
{
    return State().spheres;
}

void Gizmos::Clear()
{
    State() = Recorded();
}
} // namespace BrumeEngine
