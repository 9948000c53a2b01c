// The transform operations the scripting bindings call.
#include "Runtime/Math/Matrix3x3f.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Transform/Transform.h"

void Transform::LookAt(const Vector3f& worldPosition, const Vector3f& worldUp)
{
    const Vector3f direction = worldPosition - GetWorldPosition();
    Quaternionf rotation;
    if (!LookRotationToQuaternion(direction, worldUp, rotation))
    {
        const float length = Magnitude(direction);
        if (!(length > 1e-5f))
            return;
        rotation = FromToQuaternion(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
    }
    SetWorldRotation(rotation);
}

Transform* Transform::GetChildChecked(int32_t index, ScriptingExceptionPtr* exception) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_Children.size())
    {
        *exception = ScriptingCreateBrumeException("Transform child out of bounds");
        return nullptr;
    }
    return m_Children[static_cast<size_t>(index)];
}

bool Transform::SetParentFromScripting(Transform* parent, bool worldPositionStays)
{
    return ChangeParent(parent, worldPositionStays ? kWorldPositionStays : kLocalPositionStays);
}

bool Internal_IsChildOrSameTransform(const Transform& transform, const Transform& parent)
{
    return transform.IsDescendantOrSelf(&parent);
}
