#pragma once
// The UI framework's drawable base, as far as the game's colour generics use
// it: its colour, whose setter marks the drawable for redraw.
#include "scripting-api/Core/Color.h"
#include "scripting-api/Core/MonoBehaviour.h"

namespace BrumeEngine::UI
{
class UiGraphic : public MonoBehaviour
{
    BRUME_SCRIPT_CLASS(UiGraphic, MonoBehaviour)
public:
    virtual Color get_color() const { return m_Color; }
    virtual void set_color(Color value)
    {
        m_Color = value;
        SetVerticesDirty();
    }
    bool get_IsVerticesDirty() const { return m_VerticesDirty; }
    void SetVerticesDirty() { m_VerticesDirty = true; }

protected:
    Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_VerticesDirty = false;
};
} // namespace BrumeEngine::UI
