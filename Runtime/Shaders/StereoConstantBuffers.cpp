#include "Runtime/Shaders/StereoConstantBuffers.h"

#include <mutex>

#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Utilities/RuntimeInitCallbacks.h"

namespace
{
StereoConstantBufferNames gNames;
std::once_flag gFilled;

void Set(StereoConstantBufferInfo& info, const char* name, int32_t size)
{
    info.nameID = ShaderPropertyName::IdFromString(name);
    info.size = size;
}

void Fill()
{
    Set(gNames.globals, "BrumeStereoGlobals", 1088);
    Set(gNames.globalsLeftRight, "BrumeStereoGlobals_LeftRight", 1088);
    Set(gNames.eyeIndex, "BrumeStereoEyeIndex", 16);
    Set(gNames.eyeBuffers[StereoConstantBufferNames::kEyeIndexLeft], "BrumeEyeIndex_Left", 16);
    Set(gNames.eyeBuffers[StereoConstantBufferNames::kEyeIndexRight], "BrumeEyeIndex_Right", 16);
    Set(gNames.eyeBuffers[StereoConstantBufferNames::kEyeIndices], "BrumeStereoEyeIndices", 32);
    Set(gNames.eyeBuffers[StereoConstantBufferNames::kEyeIndicesLeftRight], "BrumeStereoEyeIndices_LeftRight", 32);
    Set(gNames.eyeBuffers[StereoConstantBufferNames::kDrawCallInfo], "BrumeDrawCallInfo", 16);
}

void InitCallback(void*)
{
    std::call_once(gFilled, Fill);
}

RuntimeInitCallbacks::StaticRegistration gRegistration(&InitCallback, nullptr, 0);
} // namespace

const StereoConstantBufferNames& GetStereoConstantBufferNames()
{
    std::call_once(gFilled, Fill);
    return gNames;
}
