#include "scripting-api/Core/Transform.h"

#include "scripting-api/Core/RectTransform.h"

#include "Runtime/Export/TransformBindings.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Debug.h"

namespace BrumeEngine
{
namespace TransformCalls
{
BRUME_TRANSFORM_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
template <class Value, class Native, class Call>
Value Get(Transform* self, Call& call)
{
    Value result;
    call(self, NativeOf<Native>(result));
    return result;
}
} // namespace

Vector3 Transform::get_position()
{
    return Get<Vector3, Vector3f>(this, TransformCalls::get_position_Injected);
}
void Transform::set_position(Vector3 value)
{
    TransformCalls::set_position_Injected(this, NativeOf<Vector3f>(value));
}
Vector3 Transform::get_localPosition()
{
    return Get<Vector3, Vector3f>(this, TransformCalls::get_localPosition_Injected);
}
void Transform::set_localPosition(Vector3 value)
{
    TransformCalls::set_localPosition_Injected(this, NativeOf<Vector3f>(value));
}
Quaternion Transform::get_rotation()
{
    return Get<Quaternion, Quaternionf>(this, TransformCalls::get_rotation_Injected);
}
void Transform::set_rotation(Quaternion value)
{
    TransformCalls::set_rotation_Injected(this, NativeOf<Quaternionf>(value));
}
Quaternion Transform::get_localRotation()
{
    return Get<Quaternion, Quaternionf>(this, TransformCalls::get_localRotation_Injected);
}
void Transform::set_localRotation(Quaternion value)
{
    TransformCalls::set_localRotation_Injected(this, NativeOf<Quaternionf>(value));
}
Vector3 Transform::get_localScale()
{
    return Get<Vector3, Vector3f>(this, TransformCalls::get_localScale_Injected);
}
void Transform::set_localScale(Vector3 value)
{
    TransformCalls::set_localScale_Injected(this, NativeOf<Vector3f>(value));
}
Vector3 Transform::get_lossyScale()
{
    return Get<Vector3, Vector3f>(this, TransformCalls::get_lossyScale_Injected);
}
Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return Get<Matrix4x4, Matrix4x4f>(this, TransformCalls::get_worldToLocalMatrix_Injected);
}
Matrix4x4 Transform::get_localToWorldMatrix()
{
    return Get<Matrix4x4, Matrix4x4f>(this, TransformCalls::get_localToWorldMatrix_Injected);
}
Vector3 Transform::get_eulerAngles()
{
    return get_rotation().get_eulerAngles();
}
void Transform::set_eulerAngles(Vector3 value)
{
    set_rotation(Quaternion::Euler(value));
}
Vector3 Transform::get_localEulerAngles()
{
    return get_localRotation().get_eulerAngles();
}
void Transform::set_localEulerAngles(Vector3 value)
{
    set_localRotation(Quaternion::Euler(value));
}
Vector3 Transform::get_right()
{
    return get_rotation() * Vector3::get_right();
}
Vector3 Transform::get_up()
{
    return get_rotation() * Vector3::get_up();
}
Vector3 Transform::get_forward()
{
    return get_rotation() * Vector3::get_forward();
}

Transform* Transform::GetParent()
{
    return static_cast<Transform*>(TransformCalls::GetParent(this));
}
void Transform::set_parent(Transform* value)
{
    if (GetClass() == RectTransform::StaticClass())
        Debug::WriteWarning(sys::String::NewUTF8("Parent of RectTransform is being set with parent property. Consider "
                                               "using the SetParent method instead, with the worldPositionStays "
                                               "argument set to false. This will retain local orientation and scale "
                                               "rather than world orientation and scale, which can prevent common UI "
                                               "scaling issues."),
                          this);
    SetParent(value, true);
}
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    TransformCalls::SetParent(this, parent, worldPositionStays);
}
Transform* Transform::GetRoot()
{
    return static_cast<Transform*>(TransformCalls::GetRoot(this));
}
int32_t Transform::get_childCount()
{
    return TransformCalls::get_childCount(this);
}
Transform* Transform::GetChild(int32_t index)
{
    return static_cast<Transform*>(TransformCalls::GetChild(this, index));
}
void Transform::SetAsFirstSibling()
{
    TransformCalls::SetAsFirstSibling(this);
}
void Transform::SetAsLastSibling()
{
    TransformCalls::SetAsLastSibling(this);
}
void Transform::SetSiblingIndex(int32_t index)
{
    TransformCalls::SetSiblingIndex(this, index);
}
int32_t Transform::GetSiblingIndex()
{
    return TransformCalls::GetSiblingIndex(this);
}
bool Transform::IsChildOf(Transform* parent)
{
    return TransformCalls::IsChildOf(this, parent);
}
Transform* Transform::FindRelativeTransformWithPath(Transform* transform, sys::String* path, bool activeOnly)
{
    return static_cast<Transform*>(TransformCalls::FindRelativeTransformWithPath(transform, path, activeOnly));
}
Transform* Transform::Find(sys::String* path)
{
    if (path == nullptr)
        RaiseArgumentNullException("n");
    return FindRelativeTransformWithPath(this, path, false);
}
sys::Ref<Transform::Enumerator> Transform::GetEnumerator()
{
    return sys::New<Enumerator>(this);
}

void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    const Quaternion e = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
    if (relativeTo == Space::Self)
    {
        set_localRotation(get_localRotation() * e);
        return;
    }
    const Quaternion r0 = get_rotation();
    const Quaternion inverse = Quaternion::Inverse(get_rotation());
    const Quaternion r2 = get_rotation();
    set_rotation(r0 * ((inverse * e) * r2));
}
void Transform::LookAt(Transform* target)
{
    if (Object::IsAlive(target))
        Internal_LookAt(target->get_position(), Vector3::get_up());
}
void Transform::Internal_LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    TransformCalls::Internal_LookAt_Injected(this, NativeOf<Vector3f>(worldPosition), NativeOf<Vector3f>(worldUp));
}
Vector3 Transform::TransformDirection(Vector3 direction)
{
    Vector3 result;
    TransformCalls::TransformDirection_Injected(this, NativeOf<Vector3f>(direction), NativeOf<Vector3f>(result));
    return result;
}
Vector3 Transform::TransformPoint(Vector3 position)
{
    Vector3 result;
    TransformCalls::TransformPoint_Injected(this, NativeOf<Vector3f>(position), NativeOf<Vector3f>(result));
    return result;
}
Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    Vector3 result;
    TransformCalls::InverseTransformPoint_Injected(this, NativeOf<Vector3f>(position), NativeOf<Vector3f>(result));
    return result;
}

bool Transform::Enumerator::MoveNext()
{
    const int32_t count = outer->get_childCount();
    return ++currentIndex < count;
}
sys::Object* Transform::Enumerator::get_Current()
{
    return outer->GetChild(currentIndex);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
namespace
{
constexpr const char* kCoreModule = "BrumeEngine.CoreModule.dll";
}
BRUME_SCRIPT_CLASS_IMPL(Transform, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Transform>&) {})
BRUME_SCRIPT_CLASS_IMPL(Transform::Enumerator, kCoreModule, "BrumeEngine", [](sys::ClassBuilder<Transform::Enumerator>& c) {
    c.NestedIn<Transform>()
        .Field("outer", &Transform::Enumerator::outer, sys::kFieldPrivate)
        .Field("currentIndex", &Transform::Enumerator::currentIndex, sys::kFieldPrivate)
        .Method("MoveNext", &Transform::Enumerator::MoveNext)
        .Method("get_Current", &Transform::Enumerator::get_Current)
        .Method("Reset", &Transform::Enumerator::Reset);
})
