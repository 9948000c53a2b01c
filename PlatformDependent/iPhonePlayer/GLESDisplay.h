#pragma once

// The OpenGL ES display glue between the engine and the platform's rendering
// contexts: the main display's context (made on first use), making it
// current or clearing it on the calling thread, and the frame hand-over.

#include <cstdint>

class EAGLContext;

// Makes (once) the main display's context of the API (2 or 3) and makes it
// current; false when the platform offers no such context.
bool InitializeGLESDisplay(int32_t api);
// Makes the main display's context current on the calling thread.
bool MakeMainDisplayContextCurrent();
// No context current on the calling thread.
void ClearCurrentContext();
EAGLContext* GetCurrentGLESContext();
// The main display's context, kept for the process; null before
// InitializeGLESDisplay succeeded.
EAGLContext* GetSharedGLESContext();
bool IsGLESDisplayValid();
// Destroys the main display's context (the player's shutdown, after the device).
void ShutdownGLESDisplay();
// Whether the context was lost: never on this platform, unless a test
// injected one loss.
bool HandleInvalidGLESDisplay(bool& lost);
void InjectGLESContextLossForTesting();
// Graphics memory estimate: the physical memory in MiB rounded up to a power
// of two, divided by 4.
float GetGraphicsMemoryMB();
float GraphicsMemoryMBForPhysicalMemory(uint64_t physicalMB);

// What the device reports with each present.
struct GLESFrameStats
{
    int32_t batches;
    int32_t drawCalls;
    int32_t primitives;
    int32_t vertices;
    int32_t renderTargetChanges;
    int32_t bufferUploads;
};
// What the shell's present callback receives: the device's statistics, then
// the frame's timing (seconds since start-up at the present, and since the
// previous present; 0 for the first).
struct BrumeFrameStats
{
    GLESFrameStats device;
    double presentTime;
    double frameSeconds;
};
// Keeps the statistics and hands the frame to the shell, which presents its
// displays; without a shell the current context is only flushed.
void ReportFrameStats(const GLESFrameStats& stats);
const GLESFrameStats& GetLastReportedFrameStats();
