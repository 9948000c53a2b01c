#pragma once
// The rendering interface the shell chose at launch (2 OpenGL ES 2, 3 OpenGL
// ES 3, 4 Metal; 0 none chosen) and the graphics device's notices to the
// shell.

int BrumeSelectedRenderingAPI();
inline int GetShellRenderingAPI()
{
    return BrumeSelectedRenderingAPI();
}
void SetShellRenderingAPI(int api);
// Back to no choice (tests).
void ResetRenderingAPIChoice();

// The device exists: the application controller's callbackGfxInited.
void NotifyGfxInited();
void SetGfxInitedHandler(void (*handler)());
// Times NotifyGfxInited was called (tests).
int GetGfxInitedNotificationCount();

// The device presents a frame: the application controller's callbackPresent.
// False when no shell listens (the device alone, in tests).
struct BrumeFrameStats;
bool NotifyPresent(const BrumeFrameStats* stats);
void SetPresentHandler(void (*handler)(const BrumeFrameStats* stats));
