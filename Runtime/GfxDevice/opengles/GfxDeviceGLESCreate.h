#pragma once
// Seam until the OpenGL ES device lands: creation answers null and GLSL
// programs are not supported.

class GfxDevice;
class GpuProgram;
class GpuProgramHolder;
struct GpuProgramCode;

GfxDevice* CreateGfxDeviceGLES(int renderer);
// The GLSL program of a code record, or null when it cannot be built.
GpuProgram* CreateGlslGpuProgramGLES(const GpuProgramCode& code, GpuProgramHolder& holder);
