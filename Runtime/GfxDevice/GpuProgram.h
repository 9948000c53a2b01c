#pragma once
// The device-side object made from one compiled sub-program of a shader pass.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/ProgramParameterSet.h"

class GfxDevice;

// Code bytes of a sub-program.
struct GpuProgramCode
{
    const uint8_t* data = nullptr;
    size_t size = 0;
};

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram() = default;
    virtual bool IsSupported() const { return m_NotSupported == 0; }

    int32_t m_Kind;
    uint8_t m_NotSupported;
    uint8_t m_SecondFlag;
    int32_t m_ThirdWord;
    int32_t m_InputBindings[15];
};

// A Metal program without code (an empty program of type 23).
class GpuProgramDummyMetal : public GpuProgram
{
};

// The shader system's record for one compiled sub-program.
class GpuProgramHolder
{
public:
    GpuProgramHolder();
    ~GpuProgramHolder();
    GpuProgramHolder(const GpuProgramHolder&) = delete;
    GpuProgramHolder& operator=(const GpuProgramHolder&) = delete;

    ProgramParameterSet* m_OwnedParams; // made by the OpenGL ES program
    void* m_Second;
    int32_t m_InputBindings[15];
    ProgramParameterSet m_Params;
    uint8_t m_Reserved[33];
};

ProgramParameterSet* CreateOwnedProgramParameterSet(GpuProgramHolder& holder);
GpuProgram* CreateGpuProgramForType(int type, const GpuProgramCode& code, GpuProgramHolder& holder);
bool IsGpuProgramTypeSkipped(int type);
// Readers of the value stream's texture and sampler sections.
const uint8_t* ApplyTextureList(const uint8_t* position, GfxDevice& device, int stage);
const uint8_t* ApplyTextureDescriptorList(const uint8_t* position, GfxDevice& device, int stage);
