#include "Runtime/Graphics/RendererSeams.h"

RendererSeamHooks& GetRendererSeamHooks()
{
    static RendererSeamHooks hooks;
    return hooks;
}
