#include "Runtime/Camera/MetaPass.h"

namespace
{
DrawMetaPassFunction g_Draw = nullptr;
PostProcessGIImageFunction g_PostProcess = nullptr;
} // namespace

void DrawMetaPass(uint32_t flags, Object* object, int mode)
{
    if (g_Draw != nullptr)
        g_Draw(flags, object, mode);
}

void PostProcessGIImage(void* pixels, int width, int height)
{
    if (g_PostProcess != nullptr)
        g_PostProcess(pixels, width, height);
}

void SetMetaPassFunctions(DrawMetaPassFunction draw, PostProcessGIImageFunction postProcess)
{
    g_Draw = draw;
    g_PostProcess = postProcess;
}
