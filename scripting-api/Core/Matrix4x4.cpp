#include "scripting-api/Core/Matrix4x4.h"

#include "Runtime/Export/Hash128Bindings.h"
#include "Runtime/Utilities/Hash128.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"

namespace BrumeEngine
{
namespace Hash128Calls
{
BRUME_HASH128_BINDINGS(BRUME_SCRIPT_SLOT)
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
BRUME_SCRIPT_VALUE_TYPE_IMPL(Matrix4x4, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Matrix4x4>&) {})
BRUME_SCRIPT_VALUE_TYPE_IMPL(BrumeEngine::Hash128, kCoreModule, "BrumeEngine",
                             [](sys::ClassBuilder<BrumeEngine::Hash128>& c) { c.Method("ToString", &BrumeEngine::Hash128::ToString); })
