#include "Runtime/Graphics/DynamicVBO.h"

namespace
{
// [0]: main thread, [1]: render thread.
uint32_t g_ChunkCounter[2] = {0, 0};
uint32_t g_FrameStamp[2] = {0, 0};
} // namespace

uint32_t NextDynamicVBOFrame()
{
    __atomic_store_n(&g_ChunkCounter[0], 0u, __ATOMIC_RELAXED);
    return __atomic_fetch_add(&g_FrameStamp[0], 1u, __ATOMIC_RELAXED);
}

namespace DynamicVBOFrames
{
uint32_t NextChunkIndex(bool renderThread)
{
    return __atomic_fetch_add(&g_ChunkCounter[renderThread ? 1 : 0], 1u, __ATOMIC_RELAXED);
}

uint32_t CurrentStamp(bool renderThread)
{
    if (renderThread)
        return __atomic_load_n(&g_FrameStamp[1], __ATOMIC_RELAXED) | 0x80000000u;
    return __atomic_load_n(&g_FrameStamp[0], __ATOMIC_RELAXED) & 0x7fffffffu;
}

void BeginRenderThreadFrame(uint32_t frame)
{
    __atomic_store_n(&g_ChunkCounter[1], 0u, __ATOMIC_RELAXED);
    __atomic_store_n(&g_FrameStamp[1], frame + 1, __ATOMIC_RELAXED);
}
} // namespace DynamicVBOFrames
