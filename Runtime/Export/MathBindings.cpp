// Native wrappers of BrumeEngine.Time, Random, Mathf, Matrix4x4, Quaternion
// and Hash128. The random calls step the shared generator inline.
#include <cmath>
#include <cstring>

#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Export/Hash128Bindings.h"
#include "Runtime/Export/MathfBindings.h"
#include "Runtime/Export/Matrix4x4Bindings.h"
#include "Runtime/Export/QuaternionBindings.h"
#include "Runtime/Export/RandomBindings.h"
#include "Runtime/Export/TimeBindings.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Utilities/Hash128.h"

// --- time ----------------------------------------------------------------------------------

float Time_get_time()
{
    return static_cast<float>(GetTimeManager().GetCurTime());
}
float Time_get_timeSinceLevelLoad()
{
    return static_cast<float>(GetTimeManager().GetTimeSinceLevelLoad());
}
float Time_get_deltaTime()
{
    return GetTimeManager().GetDeltaTime();
}
float Time_get_fixedTime()
{
    return static_cast<float>(GetTimeManager().GetFixedTime());
}
float Time_get_unscaledTime()
{
    return static_cast<float>(GetTimeManager().GetUnscaledTime());
}
float Time_get_unscaledDeltaTime()
{
    return GetTimeManager().GetUnscaledDeltaTime();
}
float Time_get_fixedDeltaTime()
{
    return GetTimeManager().GetFixedDeltaTime();
}
float Time_get_smoothDeltaTime()
{
    return GetTimeManager().GetSmoothDeltaTime();
}
float Time_get_timeScale()
{
    return GetTimeManager().GetTimeScale();
}
void Time_set_timeScale(float scale)
{
    GetTimeManager().SetTimeScale(scale);
}
int32_t Time_get_frameCount()
{
    return static_cast<int32_t>(GetTimeManager().GetFrameCount());
}
int32_t Time_get_renderedFrameCount()
{
    return static_cast<int32_t>(GetTimeManager().GetRenderedFrameCount());
}
float Time_get_realtimeSinceStartup()
{
    return static_cast<float>(GetTimeManager().GetRealtimeSinceStartup());
}

// --- random ------------------------------------------------------------------------------

namespace
{
// [0, 1] with both ends: 23 bits over 8388607 (the single 0x34000001).
inline float RandomUnit()
{
    return GetGlobalRandom().GetFloat();
}
} // namespace

float Random_get_value()
{
    return RandomUnit();
}
float Random_Range(float min, float max)
{
    const float t = RandomUnit();
    return t * min + (1.0f - t) * max;
}
int32_t Random_RandomRangeInt(int32_t min, int32_t max)
{
    return RandomIntInRange(GetGlobalRandom(), min, max);
}
void Random_GetRandomUnitCircle(Vector2f* out)
{
    const float angle = (1.0f - RandomUnit()) * 6.2831855f;
    const float radius = std::sqrt(1.0f - RandomUnit());
    *out = Vector2f(std::cos(angle) * radius, std::sin(angle) * radius);
}

// --- Mathf ---------------------------------------------------------------------------------

int32_t Mathf_ClosestPowerOfTwo(int32_t value)
{
    uint32_t next = static_cast<uint32_t>(value) - 1u;
    next |= next >> 1;
    next |= next >> 2;
    next |= next >> 4;
    next |= next >> 8;
    next |= next >> 16;
    next += 1u;
    const uint32_t prev = next >> 1;
    const uint32_t v = static_cast<uint32_t>(value);
    return static_cast<int32_t>(v - prev < next - v ? prev : next);
}
float Mathf_GammaToLinearSpace(float v)
{
    return GammaToLinearSpace(v);
}
float Mathf_LinearToGammaSpace(float v)
{
    return LinearToGammaSpace(v);
}

// --- Matrix4x4 -----------------------------------------------------------------------------

void Matrix4x4_TRS_Injected(const Vector3f* position, const Quaternionf* rotation, const Vector3f* scale,
                            Matrix4x4f* out)
{
    out->SetTRS(*position, *rotation, *scale);
}
void Matrix4x4_Inverse_Injected(const Matrix4x4f* matrix, Matrix4x4f* out)
{
    if (!matrix->InvertFull(*out))
        std::memset(out, 0, sizeof(Matrix4x4f));
}
void Matrix4x4_Ortho_Injected(float left, float right, float bottom, float top, float zNear, float zFar, Matrix4x4f* out)
{
    out->SetOrtho(left, right, bottom, top, zNear, zFar);
}
void Matrix4x4_Frustum_Injected(float left, float right, float bottom, float top, float zNear, float zFar,
                                Matrix4x4f* out)
{
    out->SetFrustum(left, right, bottom, top, zNear, zFar);
}
void Matrix4x4_DecomposeProjection_Injected(const Matrix4x4f* matrix, FrustumPlanes* out)
{
    *out = matrix->DecomposeProjection();
}

// --- Quaternion ----------------------------------------------------------------------------

namespace
{
float Clamp01(float t)
{
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

Quaternionf QuaternionLookRotation(const Vector3f& forward, const Vector3f& up)
{
    Quaternionf result = Quaternionf::identity;
    if (LookRotationToQuaternion(forward, up, result))
        return result;
    const float length = Magnitude(forward);
    if (length > 1e-5f)
        return FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
    LOG_ERROR("Look rotation viewing vector is zero");
    return Quaternionf::identity;
}
} // namespace

void Quaternion_Inverse_Injected(const Quaternionf* q, Quaternionf* out)
{
    // The conjugate: callers pass unit rotations.
    *out = Conjugate(*q);
}
void Quaternion_Slerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* out)
{
    *out = Slerp(*a, *b, Clamp01(t));
}
void Quaternion_Lerp_Injected(const Quaternionf* a, const Quaternionf* b, float t, Quaternionf* out)
{
    t = Clamp01(t);
    Quaternionf end = *b;
    if (Dot(*a, end) < 0.0f)
        end = Quaternionf(-end.x, -end.y, -end.z, -end.w);
    const Quaternionf mixed(a->x + (end.x - a->x) * t, a->y + (end.y - a->y) * t, a->z + (end.z - a->z) * t,
                            a->w + (end.w - a->w) * t);
    const float length = std::sqrt(Dot(mixed, mixed));
    *out = Quaternionf(mixed.x / length, mixed.y / length, mixed.z / length, mixed.w / length);
}
void Quaternion_Internal_FromEulerRad_Injected(const Vector3f* radians, Quaternionf* out)
{
    *out = EulerToQuaternion(*radians, kOrderZXY);
}
void Quaternion_Internal_ToEulerRad_Injected(const Quaternionf* q, Vector3f* out)
{
    const float length = std::sqrt(Dot(*q, *q));
    const Quaternionf unit = length >= 1e-5f ? Quaternionf(q->x / length, q->y / length, q->z / length, q->w / length)
                                             : Quaternionf::identity;
    *out = QuaternionToEuler(unit, kOrderZXY);
}
void Quaternion_AngleAxis_Injected(float angle, const Vector3f* axis, Quaternionf* out)
{
    const float length = Magnitude(*axis);
    if (!(length > 1e-6f))
    {
        *out = Quaternionf::identity;
        return;
    }
    const float half = angle / 360.0f * 2.0f * 3.1415927f * 0.5f;
    const float s = std::sin(half);
    *out = Quaternionf(axis->x / length * s, axis->y / length * s, axis->z / length * s, std::cos(half));
}
void Quaternion_LookRotation_Injected(const Vector3f* forward, const Vector3f* up, Quaternionf* out)
{
    *out = QuaternionLookRotation(*forward, *up);
}

// --- Hash128 -------------------------------------------------------------------------------

void Hash128_Parse_Injected(ScriptingStringPtr text, Hash128* out)
{
    bindings::StringMarshaller marshaller(text);
    *out = StringToHash128(marshaller.Get().c_str());
}
ScriptingStringPtr Hash128_Internal_Hash128ToString_Injected(const Hash128* hash)
{
    return bindings::StringResult(Hash128ToString(*hash));
}
