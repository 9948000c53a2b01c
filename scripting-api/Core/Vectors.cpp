#include "scripting-api/Core/Vectors.h"

#include <bit>
#include <cmath>

#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Mathf.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace
{
// The text templates: floats with one decimal (T1, T3, T5); component texts
// or integers as they come (T2, T4).
constexpr const char* kT1 = "({0:F1}, {1:F1})";
constexpr const char* kT2 = "({0}, {1})";
constexpr const char* kT3 = "({0:F1}, {1:F1}, {2:F1})";
constexpr const char* kT4 = "({0}, {1}, {2})";
constexpr const char* kT5 = "({0:F1}, {1:F1}, {2:F1}, {3:F1})";

constexpr float kEqualityThreshold = 9.99999944e-11f;

int32_t Bits(float f)
{
    return std::bit_cast<int32_t>(f);
}
int32_t ShiftLeft2(int32_t v)
{
    return static_cast<int32_t>(static_cast<uint32_t>(v) << 2);
}
// The runtime's float equality: equal values, or both NaN.
bool SameFloat(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

sys::String* Formatted(const char* format, std::initializer_list<sys::Object*> items)
{
    return StringFormatter::Format(format, items.begin(), static_cast<int32_t>(items.size()));
}
} // namespace

void RaiseIndexOutOfRange()
{
    sys::RaiseNew("System", "IndexOutOfRangeException", "Invalid vector index!");
}

// --- Vector2 ---------------------------------------------------------------------------------

float Vector2::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    default: RaiseIndexOutOfRange();
    }
}
void Vector2::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    default: RaiseIndexOutOfRange();
    }
}
Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t)
{
    t = Mathf::Clamp01(t);
    return Vector2(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
}
Vector2 Vector2::Scale(Vector2 a, Vector2 b)
{
    return Vector2(a.x * b.x, a.y * b.y);
}
void Vector2::Scale(Vector2 scale)
{
    x *= scale.x;
    y *= scale.y;
}
void Vector2::Normalize()
{
    const float m = get_magnitude();
    if (m > 1e-5f)
        *this = *this / m;
    else
        *this = get_zero();
}
Vector2 Vector2::get_normalized() const
{
    Vector2 copy = *this;
    copy.Normalize();
    return copy;
}
float Vector2::Dot(Vector2 a, Vector2 b)
{
    return a.x * b.x + a.y * b.y;
}
float Vector2::SqrMagnitude(Vector2 a)
{
    return Dot(a, a);
}
float Vector2::get_sqrMagnitude() const
{
    return Dot(*this, *this);
}
float Vector2::get_magnitude() const
{
    return std::sqrt(get_sqrMagnitude());
}
float Vector2::Angle(Vector2 from, Vector2 to)
{
    const float den = std::sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (den < 1e-15f)
        return 0.0f;
    const float c = Mathf::Clamp(Dot(from, to) / den, -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}
float Vector2::Distance(Vector2 a, Vector2 b)
{
    return (a - b).get_magnitude();
}
bool Vector2::Equals(const Vector2& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y);
}
bool Vector2::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Vector2>::Get() &&
           Equals(*static_cast<const Vector2*>(sys::Unbox(other)));
}
int32_t Vector2::GetHashCode() const
{
    return Bits(x) ^ ShiftLeft2(Bits(y));
}
sys::String* Vector2::ToString() const
{
    return Formatted(kT1, {sys::Box(x), sys::Box(y)});
}
sys::String* Vector2::ToString(sys::String* format) const
{
    return Formatted(kT2, {FormatValue(sys::Box(x), format), FormatValue(sys::Box(y), format)});
}
Vector2 Vector2::op_Implicit_FromVector3(const Vector3& v)
{
    return Vector2(v.x, v.y);
}
Vector3 Vector2::op_Implicit_ToVector3(Vector2 v)
{
    return Vector3(v.x, v.y, 0.0f);
}

Vector2 operator+(Vector2 a, Vector2 b)
{
    return Vector2(a.x + b.x, a.y + b.y);
}
Vector2 operator-(Vector2 a, Vector2 b)
{
    return Vector2(a.x - b.x, a.y - b.y);
}
Vector2 operator-(Vector2 a)
{
    return Vector2(-a.x, -a.y);
}
Vector2 operator*(Vector2 a, float d)
{
    return Vector2(a.x * d, a.y * d);
}
Vector2 operator*(float d, Vector2 a)
{
    return Vector2(a.x * d, a.y * d);
}
Vector2 operator/(Vector2 a, float d)
{
    return Vector2(a.x / d, a.y / d);
}
bool operator==(Vector2 a, Vector2 b)
{
    return (a - b).get_sqrMagnitude() < kEqualityThreshold;
}
bool operator!=(Vector2 a, Vector2 b)
{
    return !(a == b);
}

// --- Vector3 ---------------------------------------------------------------------------------

float Vector3::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    default: RaiseIndexOutOfRange();
    }
}
void Vector3::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    default: RaiseIndexOutOfRange();
    }
}
Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t)
{
    t = Mathf::Clamp01(t);
    return Vector3(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
}
Vector3 Vector3::StepTowards(Vector3 current, Vector3 target, float maxDistanceDelta)
{
    const Vector3 v = target - current;
    const float dist = v.get_magnitude();
    if (dist <= maxDistanceDelta || dist < 1.401298e-45f)
        return target;
    return Vector3(current.x + (v.x / dist) * maxDistanceDelta, current.y + (v.y / dist) * maxDistanceDelta,
                   current.z + (v.z / dist) * maxDistanceDelta);
}
Vector3 Vector3::Scale(Vector3 a, Vector3 b)
{
    return Vector3(a.x * b.x, a.y * b.y, a.z * b.z);
}
Vector3 Vector3::Cross(Vector3 l, Vector3 r)
{
    return Vector3(l.y * r.z - l.z * r.y, l.z * r.x - l.x * r.z, l.x * r.y - l.y * r.x);
}
Vector3 Vector3::Reflect(Vector3 inDirection, Vector3 inNormal)
{
    const float f = -2.0f * Dot(inNormal, inDirection);
    return Vector3(inDirection.x + inNormal.x * f, inDirection.y + inNormal.y * f, inDirection.z + inNormal.z * f);
}
Vector3 Vector3::Normalize(Vector3 value)
{
    const float m = Magnitude(value);
    if (m > 1e-5f)
        return value / m;
    return get_zero();
}
void Vector3::Normalize()
{
    *this = Normalize(*this);
}
Vector3 Vector3::get_normalized() const
{
    return Normalize(*this);
}
float Vector3::Dot(Vector3 a, Vector3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
float Vector3::Angle(Vector3 from, Vector3 to)
{
    const float den = std::sqrt(from.get_sqrMagnitude() * to.get_sqrMagnitude());
    if (den < 1e-15f)
        return 0.0f;
    const float c = Mathf::Clamp(Dot(from, to) / den, -1.0f, 1.0f);
    return std::acos(c) * 57.29578f;
}
float Vector3::Distance(Vector3 a, Vector3 b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}
Vector3 Vector3::LimitLength(Vector3 vector, float maxLength)
{
    if (vector.get_sqrMagnitude() > maxLength * maxLength)
        return vector.get_normalized() * maxLength;
    return vector;
}
float Vector3::Magnitude(Vector3 v)
{
    return std::sqrt(Dot(v, v));
}
float Vector3::get_magnitude() const
{
    return Magnitude(*this);
}
float Vector3::SqrMagnitude(Vector3 v)
{
    return Dot(v, v);
}
float Vector3::get_sqrMagnitude() const
{
    return Dot(*this, *this);
}
Vector3 Vector3::Min(Vector3 l, Vector3 r)
{
    return Vector3(Mathf::Min(l.x, r.x), Mathf::Min(l.y, r.y), Mathf::Min(l.z, r.z));
}
Vector3 Vector3::Max(Vector3 l, Vector3 r)
{
    return Vector3(Mathf::Max(l.x, r.x), Mathf::Max(l.y, r.y), Mathf::Max(l.z, r.z));
}
bool Vector3::Equals(const Vector3& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z);
}
bool Vector3::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Vector3>::Get() &&
           Equals(*static_cast<const Vector3*>(sys::Unbox(other)));
}
int32_t Vector3::GetHashCode() const
{
    return Bits(x) ^ ShiftLeft2(Bits(y)) ^ (Bits(z) >> 2);
}
sys::String* Vector3::ToString() const
{
    return Formatted(kT3, {sys::Box(x), sys::Box(y), sys::Box(z)});
}
sys::String* Vector3::ToString(sys::String* format) const
{
    return Formatted(kT4, {FormatValue(sys::Box(x), format), FormatValue(sys::Box(y), format),
                           FormatValue(sys::Box(z), format)});
}

Vector3 operator+(Vector3 a, Vector3 b)
{
    return Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}
Vector3 operator-(Vector3 a, Vector3 b)
{
    return Vector3(a.x - b.x, a.y - b.y, a.z - b.z);
}
Vector3 operator-(Vector3 a)
{
    return Vector3(-a.x, -a.y, -a.z);
}
Vector3 operator*(Vector3 a, float d)
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
Vector3 operator*(float d, Vector3 a)
{
    return Vector3(a.x * d, a.y * d, a.z * d);
}
Vector3 operator/(Vector3 a, float d)
{
    return Vector3(a.x / d, a.y / d, a.z / d);
}
bool operator==(Vector3 a, Vector3 b)
{
    return (a - b).get_sqrMagnitude() < kEqualityThreshold;
}
bool operator!=(Vector3 a, Vector3 b)
{
    return !(a == b);
}

// --- Vector4 ---------------------------------------------------------------------------------

float Vector4::get_Item(int32_t index) const
{
    switch (index)
    {
    case 0: return x;
    case 1: return y;
    case 2: return z;
    case 3: return w;
    default: RaiseIndexOutOfRange();
    }
}
void Vector4::set_Item(int32_t index, float value)
{
    switch (index)
    {
    case 0: x = value; break;
    case 1: y = value; break;
    case 2: z = value; break;
    case 3: w = value; break;
    default: RaiseIndexOutOfRange();
    }
}
float Vector4::Dot(Vector4 a, Vector4 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
float Vector4::SqrMagnitude(Vector4 a)
{
    return Dot(a, a);
}
float Vector4::get_sqrMagnitude() const
{
    return Dot(*this, *this);
}
float Vector4::get_magnitude() const
{
    return std::sqrt(get_sqrMagnitude());
}
bool Vector4::Equals(const Vector4& other) const
{
    return SameFloat(x, other.x) && SameFloat(y, other.y) && SameFloat(z, other.z) && SameFloat(w, other.w);
}
bool Vector4::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Vector4>::Get() &&
           Equals(*static_cast<const Vector4*>(sys::Unbox(other)));
}
int32_t Vector4::GetHashCode() const
{
    return Bits(x) ^ ShiftLeft2(Bits(y)) ^ (Bits(z) >> 2) ^ (Bits(w) >> 1);
}
sys::String* Vector4::ToString() const
{
    return Formatted(kT5, {sys::Box(x), sys::Box(y), sys::Box(z), sys::Box(w)});
}

Vector4 operator+(Vector4 a, Vector4 b)
{
    return Vector4(a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w);
}
Vector4 operator-(Vector4 a, Vector4 b)
{
    return Vector4(a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w);
}
Vector4 operator*(Vector4 a, float d)
{
    return Vector4(a.x * d, a.y * d, a.z * d, a.w * d);
}
Vector4 operator/(Vector4 a, float d)
{
    return Vector4(a.x / d, a.y / d, a.z / d, a.w / d);
}
bool operator==(Vector4 a, Vector4 b)
{
    return (a - b).get_sqrMagnitude() < kEqualityThreshold;
}
bool operator!=(Vector4 a, Vector4 b)
{
    return !(a == b);
}

// --- integer vectors -----------------------------------------------------------------------

bool Vector2Int::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Vector2Int>::Get() &&
           Equals(*static_cast<const Vector2Int*>(sys::Unbox(other)));
}
int32_t Vector2Int::GetHashCode() const
{
    return m_X ^ ShiftLeft2(m_Y);
}
sys::String* Vector2Int::ToString() const
{
    return Formatted(kT2, {sys::Box(m_X), sys::Box(m_Y)});
}
bool Vector3Int::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Vector3Int>::Get() &&
           Equals(*static_cast<const Vector3Int*>(sys::Unbox(other)));
}
int32_t Vector3Int::GetHashCode() const
{
    return m_X ^ ShiftLeft2(m_Y) ^ (m_Z >> 2);
}
sys::String* Vector3Int::ToString() const
{
    return Formatted(kT4, {sys::Box(m_X), sys::Box(m_Y), sys::Box(m_Z)});
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(Vector2, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector2>& c) {
    c.Field("x", &Vector2::x).Field("y", &Vector2::y).Method("ToString", static_cast<sys::String* (Vector2::*)() const>(&Vector2::ToString));
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Vector3, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector3>& c) {
    c.Field("x", &Vector3::x).Field("y", &Vector3::y).Field("z", &Vector3::z).Method("ToString", static_cast<sys::String* (Vector3::*)() const>(&Vector3::ToString));
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Vector4, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector4>& c) {
    c.Field("x", &Vector4::x).Field("y", &Vector4::y).Field("z", &Vector4::z).Field("w", &Vector4::w).Method("ToString", &Vector4::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Vector2Int, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector2Int>& c) {
    c.Field("m_X", &Vector2Int::m_X).Field("m_Y", &Vector2Int::m_Y).Method("ToString", &Vector2Int::ToString);
})
BRUME_SCRIPT_VALUE_TYPE_IMPL(Vector3Int, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Vector3Int>& c) {
    c.Field("m_X", &Vector3Int::m_X).Field("m_Y", &Vector3Int::m_Y).Field("m_Z", &Vector3Int::m_Z).Method("ToString", &Vector3Int::ToString);
})
