#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"

GfxDevice* CreateGfxDeviceMetal()
{
    return nullptr;
}

GpuProgram* GpuProgramMetal::Create(int programType, const GpuProgramCode& code)
{
    (void)programType, (void)code;
    return nullptr;
}
