#pragma once
// Seam until the graphics device layer lands: its start-up options and the
// choice of how rendering is threaded. The real device creation replaces
// this file.

#include <cstdint>

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,              // the device is used on the main thread
    kGfxThreadingModeNonThreadedClient = 1,   // commands recorded and replayed without a render thread
    kGfxThreadingModeThreaded = 2,            // a render thread replays the recorded commands
};

// "force-gfx-direct", then "force-gfx-st", then "force-gfx-mt"; otherwise an
// interactive run (no "batchmode", "runTests", "runEditorTests" or
// "automated" launch flag) renders threaded unless "gfx-disable-mt-rendering"
// is set or there is only one processor, and an automated run uses the client
// without a render thread.
GfxThreadingMode ChooseGfxThreadingMode();
// The same rule for a given processor count.
GfxThreadingMode ChooseGfxThreadingMode(int processorCount);
