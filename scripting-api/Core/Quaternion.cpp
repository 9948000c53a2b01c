#include "scripting-api/Core/Quaternion.h"

#include <bit>
#include <cmath>

#include "Runtime/Export/QuaternionBindings.h"
#include "Runtime/Export/RandomBindings.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Math/Vector3f.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace QuaternionCalls
{
BRUME_QUATERNION_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace RandomCalls
{
BRUME_RANDOM_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}
int32_t Bits(float f)
{
    return std::bit_cast<int32_t>(f);
}
} // namespace

// --- internal calls ---------------------------------------------------------------------------

Quaternion Quaternion::Inverse(Quaternion rotation)
{
    Quaternion result;
    QuaternionCalls::Inverse_Injected(NativeOf<Quaternionf>(rotation), NativeOf<Quaternionf>(result));
    return result;
}
Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result;
    QuaternionCalls::Slerp_Injected(NativeOf<Quaternionf>(a), NativeOf<Quaternionf>(b), t, NativeOf<Quaternionf>(result));
    return result;
}
Quaternion Quaternion::Lerp(Quaternion a, Quaternion b, float t)
{
    Quaternion result;
    QuaternionCalls::Lerp_Injected(NativeOf<Quaternionf>(a), NativeOf<Quaternionf>(b), t, NativeOf<Quaternionf>(result));
    return result;
}
Quaternion Quaternion::Internal_FromEulerRad(Vector3 euler)
{
    Quaternion result;
    QuaternionCalls::Internal_FromEulerRad_Injected(NativeOf<Vector3f>(euler), NativeOf<Quaternionf>(result));
    return result;
}
Vector3 Quaternion::Internal_ToEulerRad(Quaternion rotation)
{
    Vector3 result;
    QuaternionCalls::Internal_ToEulerRad_Injected(NativeOf<Quaternionf>(rotation), NativeOf<Vector3f>(result));
    return result;
}
Quaternion Quaternion::AngleAxis(float angle, Vector3 axis)
{
    Quaternion result;
    QuaternionCalls::AngleAxis_Injected(angle, NativeOf<Vector3f>(axis), NativeOf<Quaternionf>(result));
    return result;
}
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 upwards)
{
    Quaternion result;
    QuaternionCalls::LookRotation_Injected(NativeOf<Vector3f>(forward), NativeOf<Vector3f>(upwards),
                                           NativeOf<Quaternionf>(result));
    return result;
}

// --- managed members ---------------------------------------------------------------------------

Quaternion Quaternion::LookRotation(Vector3 forward)
{
    return LookRotation(forward, Vector3::get_up());
}
float Quaternion::Dot(Quaternion a, Quaternion b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
Quaternion Quaternion::Euler(float x, float y, float z)
{
    return Internal_FromEulerRad(Vector3(x, y, z) * 0.017453292f);
}
Quaternion Quaternion::Euler(Vector3 euler)
{
    return Internal_FromEulerRad(euler * 0.017453292f);
}
Vector3 Quaternion::MakePositive(Vector3 euler)
{
    const float negativeFlip = -0.005729578f;
    const float positiveFlip = 359.99426f;
    for (int32_t i = 0; i < 3; ++i)
    {
        const float c = euler.get_Item(i);
        if (c < negativeFlip)
            euler.set_Item(i, c + 360.0f);
        else if (c > positiveFlip)
            euler.set_Item(i, c - 360.0f);
    }
    return euler;
}
Vector3 Quaternion::get_eulerAngles() const
{
    return MakePositive(Internal_ToEulerRad(*this) * 57.29578f);
}
void Quaternion::set_eulerAngles(Vector3 value)
{
    *this = Internal_FromEulerRad(value * 0.017453292f);
}
bool Quaternion::Equals(const Quaternion& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z) && SameFloat(w, other.w);
}
bool Quaternion::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Quaternion>::Get() &&
           Equals(*static_cast<const Quaternion*>(sys::Unbox(other)));
}
int32_t Quaternion::GetHashCode() const
{
    return Bits(x) ^ static_cast<int32_t>(static_cast<uint32_t>(Bits(y)) << 2) ^ (Bits(z) >> 2) ^ (Bits(w) >> 1);
}
sys::String* Quaternion::ToString() const
{
    sys::Object* items[] = {sys::Box(x), sys::Box(y), sys::Box(z), sys::Box(w)};
    return StringFormatter::Format("({0:F1}, {1:F1}, {2:F1}, {3:F1})", items, 4);
}

Quaternion operator*(Quaternion l, Quaternion r)
{
    return Quaternion(((l.w * r.x + l.x * r.w) + l.y * r.z) - l.z * r.y, ((l.w * r.y + l.y * r.w) + l.z * r.x) - l.x * r.z,
                      ((l.w * r.z + l.z * r.w) + l.x * r.y) - l.y * r.x, ((l.w * r.w - l.x * r.x) - l.y * r.y) - l.z * r.z);
}
Vector3 operator*(Quaternion q, Vector3 p)
{
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return Vector3(((1.0f - (yy + zz)) * p.x + (xy - wz) * p.y) + (xz + wy) * p.z,
                   ((xy + wz) * p.x + (1.0f - (xx + zz)) * p.y) + (yz - wx) * p.z,
                   ((xz - wy) * p.x + (yz + wx) * p.y) + (1.0f - (xx + yy)) * p.z);
}
bool operator==(Quaternion a, Quaternion b)
{
    return Quaternion::IsEqualUsingDot(Quaternion::Dot(a, b));
}
bool operator!=(Quaternion a, Quaternion b)
{
    return !(a == b);
}

// --- Plane, Ray, Placement ----------------------------------------------------------------------

Plane::Plane(Vector3 inNormal, Vector3 inPoint) : m_Normal(Vector3::Normalize(inNormal))
{
    m_Distance = -Vector3::Dot(m_Normal, inPoint);
}
bool Plane::Raycast(const Ray& ray, float& enter) const
{
    const float vdot = Vector3::Dot(ray.m_Direction, m_Normal);
    const float ndot = -Vector3::Dot(ray.m_Origin, m_Normal) - m_Distance;
    if (Mathf::NearlyEqual(vdot, 0.0f))
    {
        enter = 0.0f;
        return false;
    }
    enter = ndot / vdot;
    return enter > 0.0f;
}
sys::String* Plane::ToString() const
{
    sys::Object* items[] = {sys::Box(m_Normal.x), sys::Box(m_Normal.y), sys::Box(m_Normal.z), sys::Box(m_Distance)};
    return StringFormatter::Format("(normal:({0:F1}, {1:F1}, {2:F1}), distance:{3:F1})", items, 4);
}

Ray::Ray(Vector3 origin, Vector3 direction) : m_Origin(origin), m_Direction(direction.get_normalized())
{
}
Vector3 Ray::GetPoint(float distance) const
{
    return Vector3(m_Origin.x + m_Direction.x * distance, m_Origin.y + m_Direction.y * distance,
                   m_Origin.z + m_Direction.z * distance);
}
sys::String* Ray::ToString() const
{
    sys::Object* items[] = {sys::Box(m_Origin), sys::Box(m_Direction)};
    return StringFormatter::Format("Origin: {0}, Dir: {1}", items, 2);
}

sys::String* Placement::ToString() const
{
    sys::Object* items[] = {position.ToString(), rotation.ToString()};
    return StringFormatter::Format("Position: {0}, Rotation: {1}", items, 2);
}

// --- Random -----------------------------------------------------------------------------------

float Random::Range(float min, float max)
{
    return RandomCalls::Range(min, max);
}
int32_t Random::Range(int32_t min, int32_t max)
{
    return RandomRangeInt(min, max);
}
int32_t Random::RandomRangeInt(int32_t min, int32_t max)
{
    return RandomCalls::RandomRangeInt(min, max);
}
float Random::get_value()
{
    return RandomCalls::get_value();
}
Vector2 Random::get_insideUnitCircle()
{
    Vector2 result;
    RandomCalls::GetRandomUnitCircle(NativeOf<Vector2f>(result));
    return result;
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(Quaternion, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Quaternion>& c) {
    c.Field("x", &Quaternion::x).Field("y", &Quaternion::y).Field("z", &Quaternion::z).Field("w", &Quaternion::w);
    c.Method("ToString", &Quaternion::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Plane, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Plane>& c) {
    c.Field("m_Normal", &Plane::m_Normal).Field("m_Distance", &Plane::m_Distance).Method("ToString", &Plane::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Ray, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Ray>& c) {
    c.Field("m_Origin", &Ray::m_Origin).Field("m_Direction", &Ray::m_Direction).Method("ToString", &Ray::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Placement, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Placement>& c) {
    c.Field("position", &Placement::position).Field("rotation", &Placement::rotation).Method("ToString", &Placement::ToString);
})
