#include "scripting-api/Core/Matrix4x4.h"

#include "Runtime/Export/Hash128Bindings.h"
#include "Runtime/Export/Matrix4x4Bindings.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/Hash128.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/StringFormatter.h"

namespace BrumeEngine
{
namespace Hash128Calls
{
BRUME_HASH128_BINDINGS(BRUME_SCRIPT_SLOT)
}
namespace Matrix4x4Calls
{
BRUME_MATRIX4X4_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
constexpr const char* kMatrixFormat = "{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n"
                                      "{8:F5}\t{9:F5}\t{10:F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n";

[[noreturn]] void RaiseBadIndex(const char* message)
{
    sys::RaiseNew("System", "IndexOutOfRangeException", message);
}
const float* Elements(const Matrix4x4& m)
{
    return &m.m00;
}
float* Elements(Matrix4x4& m)
{
    return &m.m00;
}
} // namespace

Matrix4x4::Matrix4x4(Vector4 c0, Vector4 c1, Vector4 c2, Vector4 c3)
    : m00(c0.x), m10(c0.y), m20(c0.z), m30(c0.w), m01(c1.x), m11(c1.y), m21(c1.z), m31(c1.w), m02(c2.x), m12(c2.y),
      m22(c2.z), m32(c2.w), m03(c3.x), m13(c3.y), m23(c3.z), m33(c3.w)
{
}

Matrix4x4 Matrix4x4::get_identity()
{
    return Matrix4x4(Vector4(1, 0, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0), Vector4(0, 0, 0, 1));
}

float Matrix4x4::get_Item(int32_t index) const
{
    if (index < 0 || index > 15)
        RaiseBadIndex("Invalid matrix index!");
    return Elements(*this)[index];
}
void Matrix4x4::set_Item(int32_t index, float value)
{
    if (index < 0 || index > 15)
        RaiseBadIndex("Invalid matrix index!");
    Elements(*this)[index] = value;
}
Vector4 Matrix4x4::GetColumn(int32_t index) const
{
    if (index < 0 || index > 3)
        RaiseBadIndex("Invalid column index!");
    const float* c = Elements(*this) + index * 4;
    return Vector4(c[0], c[1], c[2], c[3]);
}
void Matrix4x4::SetRow(int32_t index, Vector4 row)
{
    set_Item(index, row.x);
    set_Item(index + 4, row.y);
    set_Item(index + 8, row.z);
    set_Item(index + 12, row.w);
}

Matrix4x4 operator*(const Matrix4x4& lhs, const Matrix4x4& rhs)
{
    const Vector4 l0 = lhs.GetColumn(0), l1 = lhs.GetColumn(1), l2 = lhs.GetColumn(2), l3 = lhs.GetColumn(3);
    Vector4 columns[4];
    for (int32_t j = 0; j < 4; ++j)
    {
        const Vector4 r = rhs.GetColumn(j);
        columns[j] = l0 * r.x + l1 * r.y + l2 * r.z + l3 * r.w;
    }
    return Matrix4x4(columns[0], columns[1], columns[2], columns[3]);
}

Vector3 Matrix4x4::TransformPointAffine(Vector3 p) const
{
    return Vector3(m03 + (m00 * p.x + m01 * p.y + m02 * p.z), m13 + (m10 * p.x + m11 * p.y + m12 * p.z),
                   m23 + (m20 * p.x + m21 * p.y + m22 * p.z));
}

Matrix4x4 Matrix4x4::TRS(Vector3 translation, const Quaternion& rotation, Vector3 scale)
{
    Matrix4x4 result;
    Matrix4x4Calls::TRS_Injected(NativeOf<::Vector3f>(translation), NativeOf<::Quaternionf>(rotation),
                                 NativeOf<::Vector3f>(scale), NativeOf<::Matrix4x4f>(result));
    return result;
}
Matrix4x4 Matrix4x4::Inverse(const Matrix4x4& m)
{
    Matrix4x4 result;
    Matrix4x4Calls::Inverse_Injected(NativeOf<::Matrix4x4f>(m), NativeOf<::Matrix4x4f>(result));
    return result;
}
Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 result;
    Matrix4x4Calls::Ortho_Injected(left, right, bottom, top, zNear, zFar, NativeOf<::Matrix4x4f>(result));
    return result;
}
Matrix4x4 Matrix4x4::Frustum(float left, float right, float bottom, float top, float zNear, float zFar)
{
    Matrix4x4 result;
    Matrix4x4Calls::Frustum_Injected(left, right, bottom, top, zNear, zFar, NativeOf<::Matrix4x4f>(result));
    return result;
}
Matrix4x4 Matrix4x4::Frustum(const FrustumPlanes& p)
{
    return Frustum(p.left, p.right, p.bottom, p.top, p.zNear, p.zFar);
}
FrustumPlanes Matrix4x4::get_decomposeProjection() const
{
    FrustumPlanes planes;
    Matrix4x4Calls::DecomposeProjection_Injected(NativeOf<::Matrix4x4f>(*this), NativeOf<::FrustumPlanes>(planes));
    return planes;
}

bool Matrix4x4::Equals(const Matrix4x4& other) const
{
    for (int32_t c = 0; c < 4; ++c)
    {
        if (!GetColumn(c).Equals(other.GetColumn(c)))
            return false;
    }
    return true;
}
bool Matrix4x4::Equals(sys::Object* other) const
{
    return other != nullptr && other->GetClass() == sys::ValueClass<Matrix4x4>::Get() &&
           Equals(*static_cast<const Matrix4x4*>(sys::Unbox(other)));
}
int32_t Matrix4x4::GetHashCode() const
{
    const int32_t h0 = GetColumn(0).GetHashCode(), h1 = GetColumn(1).GetHashCode();
    const int32_t h2 = GetColumn(2).GetHashCode(), h3 = GetColumn(3).GetHashCode();
    return h0 ^ static_cast<int32_t>(static_cast<uint32_t>(h1) << 2) ^ (h2 >> 2) ^ (h3 >> 1);
}
sys::String* Matrix4x4::ToString() const
{
    sys::Object* items[16];
    for (int32_t row = 0; row < 4; ++row)
    {
        for (int32_t column = 0; column < 4; ++column)
            items[row * 4 + column] = sys::Box(get_Item(row, column));
    }
    return StringFormatter::Format(kMatrixFormat, items, 16);
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const
{
    const float x = m00 * p.x + m01 * p.y + m02 * p.z + m03;
    const float y = m10 * p.x + m11 * p.y + m12 * p.z + m13;
    const float z = m20 * p.x + m21 * p.y + m22 * p.z + m23;
    const float inverseW = 1.0f / (m30 * p.x + m31 * p.y + m32 * p.z + m33);
    return Vector3(x * inverseW, y * inverseW, z * inverseW);
}

Hash128 Hash128::Parse(sys::String* text)
{
    Hash128 result;
    Hash128Calls::Parse_Injected(text, NativeOf<::Hash128>(result));
    return result;
}

sys::String* Hash128::ToString() const
{
    return Hash128Calls::Internal_Hash128ToString_Injected(NativeOf<::Hash128>(*this));
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_VALUE_TYPE_IMPL(Matrix4x4, kCoreModule, "BrumeEngine",
                             [](sys::ClassBuilder<Matrix4x4>& c) { c.Method("ToString", &Matrix4x4::ToString); })
BRUME_SCRIPT_VALUE_TYPE_IMPL(BrumeEngine::FrustumPlanes, kCoreModule, "BrumeEngine",
                             [](sys::ClassBuilder<BrumeEngine::FrustumPlanes>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(BrumeEngine::Hash128, kCoreModule, "BrumeEngine",
                             [](sys::ClassBuilder<BrumeEngine::Hash128>& c) { c.Method("ToString", &BrumeEngine::Hash128::ToString); })
