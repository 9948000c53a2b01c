#pragma once
// Seam until the shell's graphics start-up lands: the rendering interface the
// shell chose (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal; 0 none chosen) and the
// notice that graphics are initialised.

int GetShellRenderingAPI();
void SetShellRenderingAPI(int api);
void NotifyGfxInited();
// Times NotifyGfxInited was called (tests).
int GetGfxInitedNotificationCount();
