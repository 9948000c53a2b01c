#pragma once
// The full-screen view the engine draws into: its layer is the main
// display's drawable. It reports its size, orientation and safe area to the
// engine, and rebuilds the main display's surface when the size or the
// rendering settings changed. Main thread only.
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UITouch.h"

class BrumeView : public UIView
{
public:
    // The main screen's bounds at its content scale.
    BrumeView();
    BrumeView(const CGRect& frame, float scale);

    // Points; reports the pixel size and orientation, then the safe area.
    void onUpdateSurfaceSize(CGSize size);
    // The bounds changed: the surface follows at the next check.
    void layoutSubviews();
    int contentOrientation() const { return m_CurOrientation; }
    bool shouldRecreateView() const { return m_ShouldRecreateView; }

    // Rebuilds when the view changed size or the surface no longer matches
    // the rendering resolution and settings; true when it rebuilt.
    bool recreateRenderingSurfaceIfNeeded();
    // Only once the graphics device exists; always forgets the size change.
    void recreateRenderingSurface();

    // The system's touch events: the changed touches with the event's all-touches set.
    void touchesBegan(const UITouchSet& touches, const UITouchSet& allTouches);
    void touchesMoved(const UITouchSet& touches, const UITouchSet& allTouches);
    void touchesEnded(const UITouchSet& touches, const UITouchSet& allTouches);
    void touchesCancelled(const UITouchSet& touches, const UITouchSet& allTouches);

private:
    int m_CurOrientation = 1;
    bool m_ShouldRecreateView = false;
    bool m_ViewIsRotating = false;
    CGSize m_SurfaceSize;
};

// The rendering view's content orientation (1 without a view).
int ContentOrientation();
