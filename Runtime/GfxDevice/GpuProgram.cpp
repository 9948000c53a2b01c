#include "Runtime/GfxDevice/GpuProgram.h"

#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLESCreate.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/GraphicsCaps.h"

GpuProgram::GpuProgram() : m_Kind(-1), m_NotSupported(0), m_SecondFlag(0), m_ThirdWord(1)
{
    std::memset(m_InputBindings, 0xFF, sizeof(m_InputBindings));
}

GpuProgramHolder::GpuProgramHolder() : m_OwnedParams(nullptr), m_Second(nullptr)
{
    std::memset(m_InputBindings, 0, sizeof(m_InputBindings));
    m_InputBindings[0] = -1;
    std::memset(m_Reserved, 0, sizeof(m_Reserved));
}

GpuProgramHolder::~GpuProgramHolder()
{
    delete m_OwnedParams;
}

ProgramParameterSet* CreateOwnedProgramParameterSet(GpuProgramHolder& holder)
{
    delete holder.m_OwnedParams;
    holder.m_OwnedParams = new ProgramParameterSet;
    return holder.m_OwnedParams;
}

namespace
{
bool IsOpenGLFamily(int renderer)
{
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x ||
           renderer == kGfxRendererOpenGLCore;
}

bool IsSupportedGlslType(int type)
{
    const GraphicsCaps::GLES& gles = GetGraphicsCaps().gles;
    for (int i = 0; i < gles.supportedProgramTypeCount && i < 10; ++i)
        if (gles.supportedProgramTypes[i] == type)
            return true;
    return false;
}

int CurrentRenderer()
{
    GfxDevice* device = GetUnderlyingGfxDevicePointer();
    if (device == nullptr)
        device = GetGfxDevicePointer();
    return device != nullptr ? device->GetRenderer() : kGfxRendererNull;
}

bool IsOtherApiType(int type)
{
    return type == 1 || (type >= 9 && type <= 12) || (type >= 15 && type <= 22) || type == 25;
}
} // namespace

bool IsGpuProgramTypeSkipped(int type)
{
    const int renderer = CurrentRenderer();
    if (renderer == kGfxRendererNull)
        return false;
    if (type >= 2 && type <= 8)
        return !(IsOpenGLFamily(renderer) && IsSupportedGlslType(type));
    if (type >= 15 && type <= 22)
        return true;
    if (type == 23 || type == 24)
        return renderer != kGfxRendererMetal;
    if (type == 1 || (type >= 9 && type <= 14) || type == 25)
        return true;
    return false;
}

GpuProgram* CreateGpuProgramForType(int type, const GpuProgramCode& code, GpuProgramHolder& holder)
{
    const int renderer = CurrentRenderer();
    if (type >= 2 && type <= 8)
    {
        if (IsOpenGLFamily(renderer) && IsSupportedGlslType(type))
            return CreateGlslGpuProgramGLES(code, holder);
        return nullptr;
    }
    if (type == 23 || type == 24)
    {
        if (renderer != kGfxRendererMetal)
            return nullptr;
        GpuProgram* program = type == 23 && code.size == 0 ? new GpuProgramDummyMetal
                                                           : GpuProgramMetal::Create(type, code);
        if (program != nullptr)
            std::memcpy(program->m_InputBindings, holder.m_InputBindings, sizeof(program->m_InputBindings));
        return program;
    }
    if (IsOtherApiType(type))
        return nullptr;
    LOG_ERROR("GpuProgram creation error: shader program type is unrecognised. You might have a precompiled shader "
              "asset from an old Brume version.");
    return nullptr;
}

const uint8_t* ApplyTextureList(const uint8_t* position, GfxDevice& device, int stage)
{
    uint32_t count;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count != 0)
        device.SetTextures(ShaderType(stage), int(count), reinterpret_cast<const GfxTextureParam*>(position));
    return position + size_t(count) * sizeof(GfxTextureParam);
}

const uint8_t* ApplyTextureDescriptorList(const uint8_t* position, GfxDevice& device, int stage)
{
    uint32_t count;
    std::memcpy(&count, position, 4);
    position += 4;
    if (count != 0)
        device.SetTextureDescriptors(ShaderType(stage), int(count), reinterpret_cast<const GfxSamplerParam*>(position));
    return position + size_t(count) * sizeof(GfxSamplerParam);
}

GpuProgram* GfxDevice::CreateGpuProgram(ShaderGpuProgramType type, const GpuProgramCode& code, GpuProgramHolder& holder)
{
    return CreateGpuProgramForType(type, code, holder);
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}
