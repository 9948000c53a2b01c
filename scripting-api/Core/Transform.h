#pragma once
// The scripting side of transforms: every member forwards to a bound call
// or composes such calls with the math value types. No state of its own.
#include <cstdint>

#include "scripting-api/Core/Matrix4x4.h"
#include "scripting-api/Core/GameObject.h"
#include "scripting-api/Core/Quaternion.h"
#include "scripting-api/Core/Vectors.h"

namespace BrumeEngine
{
enum class Space : int32_t
{
    World = 0,
    Self = 1,
};

class Transform : public Component
{
    BRUME_SCRIPT_CLASS(Transform, Component)
public:
    // Walks the direct children; the count is read afresh on every step.
    class Enumerator : public sys::Object
    {
        BRUME_SCRIPT_CLASS(Enumerator, sys::Object)
    public:
        explicit Enumerator(Transform* outer_) : outer(outer_) {}
        Enumerator() = default;
        bool MoveNext();
        sys::Object* get_Current();
        void Reset() { currentIndex = -1; }

        sys::Ref<Transform> outer;
        int32_t currentIndex = -1;
    };

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Vector3 get_right();
    Vector3 get_up();
    Vector3 get_forward();

    Transform* GetParent();
    Transform* get_parent() { return GetParent(); }
    Transform* get_parentInternal() { return GetParent(); }
    // A rect transform logs a warning on every assignment first.
    void set_parent(Transform* value);
    void set_parentInternal(Transform* value) { SetParent(value, true); }
    void SetParent(Transform* parent) { SetParent(parent, true); }
    void SetParent(Transform* parent, bool worldPositionStays);
    Transform* GetRoot();
    Transform* get_root() { return GetRoot(); }
    int32_t get_childCount();
    Transform* GetChild(int32_t index);
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    bool IsChildOf(Transform* parent);
    static Transform* FindRelativeTransformWithPath(Transform* transform, sys::String* path, bool activeOnly);
    // ArgumentNullException for a null path; inactive children are found.
    Transform* Find(sys::String* path);
    sys::Ref<Enumerator> GetEnumerator();

    void Rotate(Vector3 eulers, Space relativeTo);
    void Rotate(Vector3 eulers) { Rotate(eulers, Space::Self); }
    void Rotate(float x, float y, float z) { Rotate(Vector3(x, y, z), Space::Self); }
    // Nothing when the target is dead.
    void LookAt(Transform* target);
    void LookAt(Vector3 worldPosition, Vector3 worldUp) { Internal_LookAt(worldPosition, worldUp); }
    void LookAt(Vector3 worldPosition) { Internal_LookAt(worldPosition, Vector3::get_up()); }
    void Internal_LookAt(Vector3 worldPosition, Vector3 worldUp);
    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
};

template <class T>
T* Object::Instantiate(T* original, const Vector3& position, const Quaternion& rotation)
{
    return sys::Cast<T>(Instantiate(static_cast<Object*>(original), position, rotation));
}
} // namespace BrumeEngine
