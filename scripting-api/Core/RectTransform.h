#pragma once
// BrumeEngine.RectTransform: the transform of a UI element. Anchors, pivot,
// anchored position, size delta and the rectangle cross to the engine's
// rect transform; offsets, corners and edge-relative sizes are worked out
// here from them, each read and write in a fixed order. The engine calls
// SendReapplyDrivenProperties by name when driven layout values must be
// applied again.
#include <cstdint>

#include "platform/scripting-runtime/Delegate.h"
#include "scripting-api/Core/Rect.h"
#include "scripting-api/Core/Transform.h"

namespace BrumeEngine
{
class RectTransform : public Transform
{
    BRUME_SCRIPT_CLASS(RectTransform, Transform)
public:
    enum class Edge : int32_t
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    enum class Axis : int32_t
    {
        Horizontal = 0,
        Vertical = 1,
    };

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);
    // x and y as the anchored position, z into the local position.
    void set_anchoredPosition3D(Vector3 value);

    Vector2 get_offsetMin();
    void set_offsetMin(Vector2 value);
    Vector2 get_offsetMax();
    void set_offsetMax(Vector2 value);

    // Clockwise from the lower left into elements 0-3 of a Vector3 array;
    // a null or shorter array is logged as an error and left alone.
    void GetLocalCorners(sys::Array* corners);
    void GetWorldCorners(sys::Array* corners);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // IndexOutOfRangeException for another axis, before anything is written.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The size of a live rect-transform parent, else (0, 0).
    Vector2 GetParentSize();

    // Handlers take the driven RectTransform; safe from any thread.
    static void add_reapplyDrivenProperties(sys::Delegate* handler);
    static void remove_reapplyDrivenProperties(sys::Delegate* handler);
    // Listeners in the order they were added; none: nothing.
    static void SendReapplyDrivenProperties(RectTransform* driven);
};
static_assert(sizeof(RectTransform) == sizeof(Object), "engine wrappers add no field");
} // namespace BrumeEngine
