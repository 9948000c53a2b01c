#pragma once
// The screen-capture module's interface: whether a script asked for a
// capture, and carrying the pending request out on the presented frame.
class ICaptureScreenshot
{
public:
    virtual ~ICaptureScreenshot() = default;
    virtual bool IsCaptureScreenshotRequested() = 0;
    virtual void CaptureScreenshot() = 0;
};
