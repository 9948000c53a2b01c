#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCreate.h"

GfxDevice* CreateGfxDeviceGLES(int renderer)
{
    (void)renderer;
    return nullptr;
}

GpuProgram* CreateGlslGpuProgramGLES(const GpuProgramCode& code, GpuProgramHolder& holder)
{
    (void)code, (void)holder;
    return nullptr;
}
