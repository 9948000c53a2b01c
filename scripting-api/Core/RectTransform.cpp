#include "scripting-api/Core/RectTransform.h"

#include "Runtime/Export/RectTransformBindings.h"
#include "Runtime/Math/Vector2f.h"
#include "platform/scripting-runtime/ScriptBuilder.h"
#include "scripting-api/Core/Bindings.h"
#include "scripting-api/Core/Debug.h"

namespace BrumeEngine
{
namespace RectTransformCalls
{
BRUME_RECT_TRANSFORM_BINDINGS(BRUME_SCRIPT_SLOT)
}

namespace
{
sys::EventField& ReapplyDrivenProperties()
{
    static sys::EventField* field = new sys::EventField();
    return *field;
}

// Vector3 elements 0-3, or null after logging `message`.
Vector3* Corners(sys::Array* corners, const char* message)
{
    if (corners == nullptr || corners->Length() < 4 || corners->ElementClass() != sys::ValueClass<Vector3>::Get())
    {
        Debug::WriteError(message);
        return nullptr;
    }
    return static_cast<Vector3*>(corners->Data());
}
} // namespace

Rect RectTransform::get_rect()
{
    Rect value;
    RectTransformCalls::get_rect_Injected(this, reinterpret_cast<float*>(&value));
    return value;
}

#define BRUME_RECT_TRANSFORM_VECTOR2(Name)                                                                             \
    Vector2 RectTransform::get_##Name()                                                                                \
    {                                                                                                                  \
        Vector2 value(0.0f, 0.0f);                                                                                     \
        RectTransformCalls::get_##Name##_Injected(this, NativeOf<::Vector2f>(value));                                  \
        return value;                                                                                                  \
    }                                                                                                                  \
    void RectTransform::set_##Name(Vector2 value)                                                                      \
    {                                                                                                                  \
        RectTransformCalls::set_##Name##_Injected(this, NativeOf<::Vector2f>(value));                                  \
    }
BRUME_RECT_TRANSFORM_VECTOR2(anchorMin)
BRUME_RECT_TRANSFORM_VECTOR2(anchorMax)
BRUME_RECT_TRANSFORM_VECTOR2(anchoredPosition)
BRUME_RECT_TRANSFORM_VECTOR2(sizeDelta)
BRUME_RECT_TRANSFORM_VECTOR2(pivot)
#undef BRUME_RECT_TRANSFORM_VECTOR2

void RectTransform::set_anchoredPosition3D(Vector3 value)
{
    set_anchoredPosition(Vector2(value.x, value.y));
    Vector3 local = get_localPosition();
    local.z = value.z;
    set_localPosition(local);
}

Vector2 RectTransform::get_offsetMin()
{
    return get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot());
}

void RectTransform::set_offsetMin(Vector2 value)
{
    const Vector2 offset = value - (get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot()));
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

Vector2 RectTransform::get_offsetMax()
{
    return get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot());
}

void RectTransform::set_offsetMax(Vector2 value)
{
    const Vector2 offset =
        value - (get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot()));
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

void RectTransform::GetLocalCorners(sys::Array* corners)
{
    Vector3* out = Corners(corners, "Calling GetLocalCorners with an array that is null or has less than 4 elements.");
    if (out == nullptr)
        return;
    const Rect r = get_rect();
    const float x0 = r.m_XMin;
    const float y0 = r.m_YMin;
    const float x1 = r.m_XMin + r.m_Width;
    const float y1 = r.m_YMin + r.m_Height;
    out[0] = Vector3(x0, y0, 0.0f);
    out[1] = Vector3(x0, y1, 0.0f);
    out[2] = Vector3(x1, y1, 0.0f);
    out[3] = Vector3(x1, y0, 0.0f);
}

void RectTransform::GetWorldCorners(sys::Array* corners)
{
    Vector3* out = Corners(corners, "Calling GetWorldCorners with an array that is null or has less than 4 elements.");
    if (out == nullptr)
        return;
    GetLocalCorners(corners);
    const Matrix4x4 toWorld = get_transform()->get_localToWorldMatrix();
    for (int i = 0; i < 4; ++i)
        out[i] = toWorld.MultiplyPoint(out[i]);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int32_t axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Right || edge == Edge::Top;
    const float anchor = end ? 1.0f : 0.0f;

    Vector2 anchorMin = get_anchorMin();
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);

    Vector2 anchoredPosition = get_anchoredPosition();
    const float pivot = get_pivot().get_Item(axis);
    anchoredPosition.set_Item(axis, end ? -inset - (1.0f - pivot) * size : pivot * size + inset);
    set_anchoredPosition(anchoredPosition);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const int32_t index = static_cast<int32_t>(axis);
    Vector2 sizeDelta = get_sizeDelta();
    const Vector2 parentSize = GetParentSize();
    const Vector2 anchorMax = get_anchorMax();
    const Vector2 anchorMin = get_anchorMin();
    sizeDelta.set_Item(index, size - parentSize.get_Item(index) * (anchorMax.get_Item(index) - anchorMin.get_Item(index)));
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize()
{
    RectTransform* parent = sys::As<RectTransform>(GetParent());
    if (parent == nullptr || !Object::IsAlive(parent))
        return Vector2(0.0f, 0.0f);
    const Rect r = parent->get_rect();
    return Vector2(r.m_Width, r.m_Height);
}

void RectTransform::add_reapplyDrivenProperties(sys::Delegate* handler)
{
    ReapplyDrivenProperties().Add(handler);
}

void RectTransform::remove_reapplyDrivenProperties(sys::Delegate* handler)
{
    ReapplyDrivenProperties().Remove(handler);
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven)
{
    sys::Ref<sys::Delegate> listeners(ReapplyDrivenProperties().Get());
    if (!listeners)
        return;
    void* arguments[] = {driven};
    sys::Object* exception = nullptr;
    listeners->Invoke(arguments, &exception);
    if (exception != nullptr)
        sys::Raise(exception);
}
} // namespace BrumeEngine

using namespace BrumeEngine;
BRUME_SCRIPT_CLASS_IMPL(RectTransform, "BrumeEngine.CoreModule.dll", "BrumeEngine", [](sys::ClassBuilder<RectTransform>& c) {
    c.Flags(sys::kClassSealed)
        .Method("get_rect", &RectTransform::get_rect)
        .Method("get_anchorMin", &RectTransform::get_anchorMin)
        .Method("set_anchorMin", &RectTransform::set_anchorMin)
        .Method("get_anchorMax", &RectTransform::get_anchorMax)
        .Method("set_anchorMax", &RectTransform::set_anchorMax)
        .Method("get_anchoredPosition", &RectTransform::get_anchoredPosition)
        .Method("set_anchoredPosition", &RectTransform::set_anchoredPosition)
        .Method("get_sizeDelta", &RectTransform::get_sizeDelta)
        .Method("set_sizeDelta", &RectTransform::set_sizeDelta)
        .Method("get_pivot", &RectTransform::get_pivot)
        .Method("set_pivot", &RectTransform::set_pivot)
        .Method("set_anchoredPosition3D", &RectTransform::set_anchoredPosition3D)
        .Method("get_offsetMin", &RectTransform::get_offsetMin)
        .Method("set_offsetMin", &RectTransform::set_offsetMin)
        .Method("get_offsetMax", &RectTransform::get_offsetMax)
        .Method("set_offsetMax", &RectTransform::set_offsetMax)
        .Method("GetLocalCorners", &RectTransform::GetLocalCorners)
        .Method("GetWorldCorners", &RectTransform::GetWorldCorners)
        .Method("SetInsetAndSizeFromParentEdge", &RectTransform::SetInsetAndSizeFromParentEdge)
        .Method("SetSizeWithCurrentAnchors", &RectTransform::SetSizeWithCurrentAnchors)
        .Method("GetParentSize", &RectTransform::GetParentSize)
        .Method("add_reapplyDrivenProperties", &RectTransform::add_reapplyDrivenProperties)
        .Method("remove_reapplyDrivenProperties", &RectTransform::remove_reapplyDrivenProperties)
        .Method("SendReapplyDrivenProperties", &RectTransform::SendReapplyDrivenProperties);
})
