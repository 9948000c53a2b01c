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
    // Bit c: the program reads vertex channel c (all set until known).
    uint32_t m_VertexInputMask = 0xFFFFFFFFu;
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
    // What a backend program reads and reports while it is made.
    const char* m_ShaderName = nullptr;        // for messages; may be null
    dynamic_array<int32_t>* m_UsedNames = nullptr; // receives the property names the program uses
    uint32_t m_Flags = 0;                      // kGpuProgramRecordUniformIndexMap
    uint32_t m_VertexInputMask = 0xFFFFFFFFu;  // written by the program
};
// Flag of GpuProgramHolder::m_Flags: keep the uniform index map of the program.
constexpr uint32_t kGpuProgramRecordUniformIndexMap = 1u << 25;

ProgramParameterSet* CreateOwnedProgramParameterSet(GpuProgramHolder& holder);
GpuProgram* CreateGpuProgramForType(int type, const GpuProgramCode& code, GpuProgramHolder& holder);
bool IsGpuProgramTypeSkipped(int type);
// Readers of the value stream's texture and sampler sections.
const uint8_t* ApplyTextureList(const uint8_t* position, GfxDevice& device, int stage);
const uint8_t* ApplyTextureDescriptorList(const uint8_t* position, GfxDevice& device, int stage);
