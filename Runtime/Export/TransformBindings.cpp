// Native wrappers of BrumeEngine.Transform and BrumeEngine.RectTransform: the
// target check and the copy of value types; the hierarchy computes.
#include "Runtime/Export/RectTransformBindings.h"
#include "Runtime/Export/TransformBindings.h"

#include <cstring>

#include "Runtime/Export/BindingsUtility.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"

using bindings::Require;

namespace
{
Transform& Self(ScriptingObjectPtr self)
{
    return *Require<Transform>(self);
}
RectTransform& Rect(ScriptingObjectPtr self)
{
    return *Require<RectTransform>(self);
}
} // namespace

// --- values ------------------------------------------------------------------------------

void Transform_get_position_Injected(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetWorldPosition();
}
void Transform_set_position_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetWorldPosition(*value);
}
void Transform_get_localPosition_Injected(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetLocalPosition();
}
void Transform_set_localPosition_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalPosition(*value);
}
void Transform_get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* out)
{
    *out = Self(self).GetWorldRotation();
}
void Transform_set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetWorldRotation(*value);
}
void Transform_get_localRotation_Injected(ScriptingObjectPtr self, Quaternionf* out)
{
    *out = Self(self).GetLocalRotation();
}
void Transform_set_localRotation_Injected(ScriptingObjectPtr self, const Quaternionf* value)
{
    Self(self).SetLocalRotation(*value);
}
void Transform_get_localScale_Injected(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetLocalScale();
}
void Transform_set_localScale_Injected(ScriptingObjectPtr self, const Vector3f* value)
{
    Self(self).SetLocalScale(*value);
}
void Transform_get_lossyScale_Injected(ScriptingObjectPtr self, Vector3f* out)
{
    *out = Self(self).GetWorldScaleApprox();
}
void Transform_get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* out)
{
    *out = Self(self).GetWorldToLocalMatrix();
}
void Transform_get_localToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* out)
{
    *out = Self(self).GetLocalToWorldMatrix();
}
void Transform_TransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* direction, Vector3f* out)
{
    *out = Self(self).DirectionToWorld(*direction);
}
void Transform_TransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    *out = Self(self).PointToWorld(*point);
}
void Transform_InverseTransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* point, Vector3f* out)
{
    *out = Self(self).PointToLocal(*point);
}
void Transform_Internal_LookAt_Injected(ScriptingObjectPtr self, const Vector3f* worldPosition, const Vector3f* worldUp)
{
    Self(self).LookAt(*worldPosition, *worldUp);
}

// --- hierarchy ----------------------------------------------------------------------------

ScriptingObjectPtr Transform_GetParent(ScriptingObjectPtr self)
{
    return bindings::WrapperResult(Self(self).GetParent());
}
bool Transform_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    Transform& transform = Self(self);
    return transform.SetParentFromScripting(bindings::Optional<Transform>(parent), worldPositionStays);
}
ScriptingObjectPtr Transform_GetRoot(ScriptingObjectPtr self)
{
    return bindings::WrapperResult(&Self(self).FindRoot());
}
int32_t Transform_get_childCount(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Self(self).GetChildrenCount());
}
ScriptingObjectPtr Transform_GetChild(ScriptingObjectPtr self, int32_t index)
{
    Transform& transform = Self(self);
    return bindings::WithExceptionSlot([&](ScriptingExceptionPtr* exception) {
        return bindings::WrapperResult(transform.GetChildChecked(index, exception));
    });
}
void Transform_SetAsFirstSibling(ScriptingObjectPtr self)
{
    Self(self).MoveToSiblingIndex(0, true);
}
void Transform_SetAsLastSibling(ScriptingObjectPtr self)
{
    Self(self).MoveToSiblingIndex(2147483647, true);
}
void Transform_SetSiblingIndex(ScriptingObjectPtr self, int32_t index)
{
    Self(self).MoveToSiblingIndex(index, true);
}
int32_t Transform_GetSiblingIndex(ScriptingObjectPtr self)
{
    return Self(self).FindSiblingIndex();
}
bool Transform_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    Transform& transform = Self(self);
    Transform* ancestor = bindings::Optional<Transform>(parent);
    if (ancestor == nullptr)
        ScriptingRaiseArgumentNullException("parent");
    return Internal_IsChildOrSameTransform(transform, *ancestor);
}
ScriptingObjectPtr Transform_FindRelativeTransformWithPath(ScriptingObjectPtr start, ScriptingStringPtr path,
                                                           bool activeOnly)
{
    Transform& transform = Self(start);
    Transform* found = nullptr;
    {
        bindings::StringMarshaller text(path);
        // No text finds nothing.
        if (const char* chars = text.CString())
            found = transform.FindByPath(chars, activeOnly);
    }
    return bindings::WrapperResult(found);
}

// --- rect transforms ----------------------------------------------------------------------

void RectTransform_get_rect_Injected(ScriptingObjectPtr self, float* out)
{
    const RectTransform::Rect& rect = Rect(self).GetRect();
    const float values[4] = {rect.x, rect.y, rect.width, rect.height};
    std::memcpy(out, values, sizeof(values));
}
void RectTransform_get_anchorMin_Injected(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetAnchorMin();
}
void RectTransform_set_anchorMin_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetAnchorMin(*value);
}
void RectTransform_get_anchorMax_Injected(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetAnchorMax();
}
void RectTransform_set_anchorMax_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetAnchorMax(*value);
}
void RectTransform_get_anchoredPosition_Injected(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetAnchoredPosition();
}
void RectTransform_set_anchoredPosition_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetAnchoredPosition(*value);
}
void RectTransform_get_sizeDelta_Injected(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetSizeDelta();
}
void RectTransform_set_sizeDelta_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetSizeDelta(*value);
}
void RectTransform_get_pivot_Injected(ScriptingObjectPtr self, Vector2f* out)
{
    *out = Rect(self).GetPivot();
}
void RectTransform_set_pivot_Injected(ScriptingObjectPtr self, const Vector2f* value)
{
    Rect(self).SetPivot(*value);
}
