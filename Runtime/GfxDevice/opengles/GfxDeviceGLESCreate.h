#pragma once
// Creation of the OpenGL ES device, light to include. GLSL programs come with
// the device's program support; until then none is built.

class GfxDevice;
class GpuProgram;
class GpuProgramHolder;
struct GpuProgramCode;

// Null when the device cannot start (no GL context).
GfxDevice* CreateGfxDeviceGLES(int renderer);
// The GLSL program of a code record, or null when it cannot be built.
GpuProgram* CreateGlslGpuProgramGLES(const GpuProgramCode& code, GpuProgramHolder& holder);
