#pragma once
// Metal cannot run on this platform: device and program creation answer null.

class GfxDevice;
class GpuProgram;
struct GpuProgramCode;

GfxDevice* CreateGfxDeviceMetal();

class GpuProgramMetal
{
public:
    static GpuProgram* Create(int programType, const GpuProgramCode& code);
};
