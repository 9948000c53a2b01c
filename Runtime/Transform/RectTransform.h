#pragma once
// RectTransform: the Transform of UI elements. Besides position, rotation and
// scale it lays a 2D rectangle out inside the parent's rectangle from two
// anchors, a pivot, a size delta and an anchored position. The local x and y
// derive from these; a move through the plain Transform interface is turned
// back into an anchored position (once per frame, or before the next rect
// read). A changed rectangle lays the children out again and sends
// "OnRectTransformDimensionsChange" to the game object.
#include <cstdint>

#include "Runtime/Animation/IAnimationBinding.h"
#include "Runtime/Math/Vector2f.h"
#include "Runtime/Misc/GenericPropertyBinding.h"
#include "Runtime/Transform/Transform.h"

extern MessageIdentifier kRectTransformDimensionsChange; // "OnRectTransformDimensionsChange"
extern MessageIdentifier kRectTransformRemoved;          // "OnRectTransformRemoved"

class RectTransform : public Transform
{
public:
    // Local rectangle relative to the pivot.
    struct Rect
    {
        float x, y, width, height;
        bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    };

    // Bits of UpdateRect's result.
    enum UpdateFlags : uint32_t
    {
        kPositionChanged = 1,
        kRectChanged = 2,
    };

    explicit RectTransform(MemLabelId label, ObjectCreationMode mode);

    void AfterLoad(AfterLoadMode mode) override;
    void ResetToDefaults() override;
    void ResetDependentDefaults() override;
    void Deactivate(int mode) override;
    // Anchors, size delta and pivot back to their defaults; the anchored
    // position stays.
    void ResetRect();

    Vector2f GetAnchoredPosition();
    const Rect& GetRect();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Values within 10 units in the last place of the old ones change nothing.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);
    void SetAnchoredPositionRaw(const Vector2f& value) { m_AnchoredPosition = value; }

    // Used by re-parenting that keeps the world pose.
    void GetWorldPositionAndSize(Vector3f& position, Vector2f& size);
    void SetWorldPositionAndSize(const Vector3f& position, const Vector2f& size, uint32_t messageFlags);
    void SetLocalPositionZ(float z);

    // Driven properties have no driver in this build.
    void SetDriver(Object*) {}
    void SetDrivenProperties(uint32_t) {}
    Object* GetDriver() const { return nullptr; }
    void SendReapplyDrivenProperties();

    // The rect-transform step: every rect transform moved through the
    // Transform interface gets its anchored position derived again.
    static void UpdateMovedRectTransforms();
    // Derives the anchored positions of the moved transforms around this one
    // (ancestors first) before rectangles below them are read. Only the
    // outermost call of nested rect operations does it.
    void SyncMovedTransforms(bool useSetter);
    uint32_t UpdateRect();
    // Children before their parent receive the message (bit 0 of the flags).
    void UpdateRectAndChildren(uint32_t messageFlags);
    void UpdateAnchoredPositionFromLocal(bool useSetter);

    void GetAnchorCorners(Vector2f& anchorMin, Vector2f& anchorMax);
    Vector2f CalculateLocalPosition();
    void CalculateRectInParent(float& x, float& y, float& width, float& height);

    static void OnParentHierarchyChanged(const TransformAccess* transforms, uint32_t count);
    static int32_t GetGlobalTChangeSystem();

    BRUME_DECLARE_OBJECT_CLASS

private:
    void SetRectVector(Vector2f& field, const Vector2f& value);

    Rect m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t m_PositionFromAnchorsPending;
    uint8_t m_RectDirty;
};

// Per component: floats of different signs must compare equal (+0 and -0);
// otherwise their sign-magnitude bit patterns may differ by at most `units`.
bool ApproximatelyEqualUlps(const Vector2f& a, const Vector2f& b, uint32_t units);

// The animation binding of RectTransform: the eleven rect properties
// ("m_LocalPosition.z", "m_AnchoredPosition.x" ... "m_Pivot.y") forwarded to
// a GenericPropertyBinding.
class RectTransformPropertyBinding : public IAnimationBinding
{
public:
    // The binding kind the animation module files it under.
    static constexpr int32_t kBindingKind = 28;

    RectTransformPropertyBinding();
    // When the animation module is present: makes the process-wide binding
    // and hands it to the module for the RectTransform type.
    static void Register();
    static void Cleanup();

    float ReadFloatValue(const BoundCurve& bound) const override { return m_Properties.ReadFloatValue(bound); }
    void WriteFloatValue(const BoundCurve& bound, float value) const override { m_Properties.WriteFloatValue(bound, value); }
    void WriteReferenceValue(const BoundCurve&, int32_t) const override {}
    int32_t ReadReferenceValue(const BoundCurve& bound) const override { return m_Properties.ReadReferenceValue(bound); }
    bool ResolveAttribute(const char* attribute, bool isObjectReference, GenericBinding& binding) const override
    {
        return m_Properties.ResolveAttribute(attribute, isObjectReference, binding);
    }
    const TypeRecord* GetBoundValueType(void* target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        return m_Properties.GetBoundValueType(target, binding, bound);
    }

private:
    GenericPropertyBinding m_Properties;
};
